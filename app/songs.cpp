// The song table, the song handles and the number of the song last started.
#include "app/songs.h"

#include "platform/fmod.h"
#include "resources/report_contents.h"
#include "resources/resource_loader.h"

namespace {

// The key code that selects each song on the music page: 1, 2 and Tab.
constexpr int song_keys[SONG_COUNT] = {49, 50, 9};

FMUSIC_MODULE* song_handles[SONG_COUNT]; // null while a song is not loaded
ByteBuffer song_data[SONG_COUNT];        // each song's bytes, kept until the process ends
int current_song = 1;                    // the song last started, 1-3

// The song number a key selects, 0 when it selects none.
int song_for_key(int code) {
    for (int n = 1; n <= SONG_COUNT; n++)
        if (song_keys[n - 1] == code)
            return n;
    return 0;
}

} // namespace

void songs_init_sound() {
    FSOUND_Init(44100, 32, 0);
}

void songs_clear_handles() {
    for (FMUSIC_MODULE*& handle : song_handles)
        handle = nullptr;
}

void songs_load() {
    for (int i = 0; i < SONG_COUNT; i++) {
        int32_t length = 0;
        ByteBuffer bytes = file_load(SONG_RESOURCES[i], &length);
        if (!bytes)
            continue;
        song_handles[i] = FMUSIC_LoadSongMemory(bytes.get(), length);
        song_data[i] = std::move(bytes);
    }
}

void songs_select_first() {
    current_song = 1;
}

void songs_start_first() {
    if (song_handles[0])
        FMUSIC_PlaySong(song_handles[0]);
}

void songs_key(int code) {
    int n = song_for_key(code);
    if (n == 0 || n == current_song)
        return;
    FMUSIC_StopAllSongs();
    if (song_handles[n - 1])
        FMUSIC_PlaySong(song_handles[n - 1]);
    current_song = n;
}

void songs_stop_for_error() {
    if (song_handles[0])
        FMUSIC_StopAllSongs();
}

void songs_shutdown() {
    for (FMUSIC_MODULE*& handle : song_handles) {
        if (handle)
            FMUSIC_FreeSong(handle);
        handle = nullptr; // a second shutdown frees nothing twice
    }
    FSOUND_Close();
}

int songs_current() {
    return current_song;
}

bool songs_loaded(int n) {
    return n >= 1 && n <= SONG_COUNT && song_handles[n - 1] != nullptr;
}
