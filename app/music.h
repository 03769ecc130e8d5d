// The three songs: loading, the first song, the song keys of the music page, stopping on an
// error and freeing at shutdown. Owns the song table and the number of the song last started.
#pragma once

constexpr int SONG_COUNT = 3;

// Starts the sound system at 44100 Hz with 32 software channels; the result is not examined.
void music_init();
// Sets every song handle to 0 (before the guarded part of start-up).
void music_clear_handles();
// Loads songs 1, 2, 3 in this order from their resources; a missing one stays absent.
void music_load_songs();
// Sets the current song to 1 (start-up, before the report pages are loaded).
void music_select_first();
// Starts song 1 when it loaded.
void music_start_first();
// A key code handed over by the music page: 49, 50 and Tab (9) select songs 1, 2 and 3.
void music_song_key(int code);
// Stops the music for the error handler, when song 1 loaded.
void music_stop_for_error();
// Frees the loaded songs 1, 2, 3 in this order, then closes the sound system.
void music_shutdown();
// 1, 2 or 3: the song last started.
int music_current_song();
// Whether song n (1-3) loaded.
bool music_song_loaded(int n);
