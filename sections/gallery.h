// The picture gallery: 38 photographs stepped through with wrap-around, with the current
// picture and its two neighbours kept decoded and the neighbours decoded one frame later.
#pragma once

#include "platform/ptc.h"
#include "resources/report_contents.h"

constexpr int GALLERY_NEXT = 0;
constexpr int GALLERY_PREVIOUS = 1;
constexpr int GALLERY_STAY = 2;

// Steps (or stays), updates the cache and draws the current picture onto surface.
void gallery_show(PixelSurface& surface, int step);
// Decodes the queued neighbours that are still missing and empties the queue.
void gallery_load_pending();
// The next visible entry from index in the given direction; with no entry visible, index
// itself (wrapped into the table).
int gallery_step(int index, bool backward);
bool gallery_is_visible(int index);
// Where a picture of w x h lands in the 800 x 450 content surface.
ScreenRect gallery_destination(int w, int h);

// Inspection and set-up for tests and the fuzzer.
int gallery_current_index();
// Makes index (wrapped into the table) the entry on show, without drawing or loading.
void gallery_set_current(int index);
bool gallery_has_picture(int index);
int gallery_cached_count();
int gallery_pending_count();
// The index queued in slot (0 first), or -1 past the count.
int gallery_pending_at(int slot);
int gallery_pending_capacity();
// The decoded picture of an entry (null when not loaded) and its resource name.
const PixelSurface* gallery_picture(int index);
const char* gallery_name(int index);
void gallery_set_kind(int index, int kind);
// Shows (or hides) the entries of kind 2-5; every flag is false at start.
void gallery_set_kind_enabled(int kind, bool enabled);
// Frees every picture and returns to the start state.
void gallery_reset();
