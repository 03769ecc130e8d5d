// The song table, the song handles and the number of the song last started.
#include "app/music.h"

#include "platform/fmod.h"
#include "resources/resource_loader.h"

namespace {

struct SongEntry {
    const char* resource; // entry name in the archive or under the loose-file folder
    int key;              // key code that selects it on the music page
};

constexpr SongEntry song_table[SONG_COUNT] = {
    {"brimel ^ velwarden - eternal hate.xm", 49}, // 1
    {"kav_dot.xm", 50},                           // 2
    {"sekrit.dat", 9},                            // 3, Tab
};

FMUSIC_MODULE* song_handles[SONG_COUNT]; // null while a song is not loaded
ByteBuffer song_data[SONG_COUNT];        // each song's bytes, kept until the process ends
int current_song = 1;                    // the song last started, 1-3

// The song number a key selects, 0 when it selects none.
int song_for_key(int code) {
    for (int n = 1; n <= SONG_COUNT; n++)
        if (song_table[n - 1].key == code)
            return n;
    return 0;
}

} // namespace

void music_init() {
    FSOUND_Init(44100, 32, 0);
}

void music_clear_handles() {
    for (FMUSIC_MODULE*& handle : song_handles)
        handle = nullptr;
}

void music_load_songs() {
    for (int i = 0; i < SONG_COUNT; i++) {
        int32_t length = 0;
        ByteBuffer bytes = file_load(song_table[i].resource, &length);
        if (!bytes)
            continue;
        song_handles[i] = FMUSIC_LoadSongMemory(bytes.get(), length);
        song_data[i] = std::move(bytes);
    }
}

void music_select_first() {
    current_song = 1;
}

void music_start_first() {
    if (song_handles[0])
        FMUSIC_PlaySong(song_handles[0]);
}

void music_song_key(int code) {
    int n = song_for_key(code);
    if (n == 0 || n == current_song)
        return;
    FMUSIC_StopAllSongs();
    if (song_handles[n - 1])
        FMUSIC_PlaySong(song_handles[n - 1]);
    current_song = n;
}

void music_stop_for_error() {
    if (song_handles[0])
        FMUSIC_StopAllSongs();
}

void music_shutdown() {
    for (FMUSIC_MODULE*& handle : song_handles) {
        if (handle)
            FMUSIC_FreeSong(handle);
        handle = nullptr; // a second shutdown frees nothing twice
    }
    FSOUND_Close();
}

int music_current_song() {
    return current_song;
}

bool music_song_loaded(int n) {
    return n >= 1 && n <= SONG_COUNT && song_handles[n - 1] != nullptr;
}
