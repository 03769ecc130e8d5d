// The music calls the viewer makes, each handed to the installed backend.
#include "platform/fmod.h"

namespace {

MusicBackend* installed_backend = nullptr; // null: the real one

MusicBackend& backend() {
    return installed_backend ? *installed_backend : music_openmpt_backend();
}

} // namespace

void music_set_backend(MusicBackend* replacement) {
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
