// The song table: the three songs' loading, the first song, the song keys of the music page,
// stopping on an error and freeing at shutdown, over the sound library's layer
// (platform/fmod.h). Owns the song handles and the number of the song last started.
#pragma once

#include "resources/report_contents.h"

// Starts the sound system at 44100 Hz with 32 software channels; the result is not examined.
void songs_init_sound();
// Sets every song handle to 0 (before the guarded part of start-up).
void songs_clear_handles();
// Loads songs 1, 2, 3 in this order from their resources; a missing one stays absent.
void songs_load();
// Sets the current song to 1 (start-up, before the report pages are loaded).
void songs_select_first();
// Starts song 1 when it loaded.
void songs_start_first();
// A key code handed over by the music page: 49, 50 and Tab (9) select songs 1, 2 and 3.
void songs_key(int code);
// Stops the music for the error handler, when song 1 loaded.
void songs_stop_for_error();
// Frees the loaded songs 1, 2, 3 in this order, then closes the sound system.
void songs_shutdown();
// 1, 2 or 3: the song last started.
int songs_current();
// Whether song n (1-3) loaded.
bool songs_loaded(int n);
