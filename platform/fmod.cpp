// The sound library's calls, each handed to the installed backend.
#include "platform/fmod.h"

namespace {

// Forwards each sound call unchanged to one backend, chosen afresh every time, so a replacement
// takes effect at the next call; song handles still belong to the backend that loaded them.
FmodBackend* installed_backend = nullptr; // null: the real one

FmodBackend& backend() {
    return installed_backend ? *installed_backend : fmod_openmpt_backend();
}

} // namespace

void fmod_set_backend(FmodBackend* replacement) {
    // Only the pointer is kept, so the replacement must live until another is installed.
    installed_backend = replacement;
}

bool FSOUND_Init(int mixrate, int max_software_channels, unsigned int flags) {
    return backend().init(mixrate, max_software_channels, flags);
}

void FSOUND_Close() {
    backend().close();
}

FMUSIC_MODULE* FMUSIC_LoadSongMemory(void* data, int length) {
    return backend().load_song_memory(data, length);
}

bool FMUSIC_PlaySong(FMUSIC_MODULE* song) {
    return backend().play_song(song);
}

bool FMUSIC_StopAllSongs() {
    return backend().stop_all_songs();
}

bool FMUSIC_FreeSong(FMUSIC_MODULE* song) {
    return backend().free_song(song);
}
