#pragma once
// The keys of a walk through the whole viewer, one per frame from the first frame after the
// loading screen: every section, every report page across the wrap, every photograph across
// the wrap, the three songs, help and back, then Escape. The memory check and the peak-memory
// figure both run the viewer through this walk, so that they measure the same thing.
#include "app/main_loop.h"
#include "sections/gallery.h"
#include "sections/report.h"

#include <vector>

inline std::vector<int> sample_walk_keys() {
    constexpr int KEY_A = 65; // a key the viewer does not use: it only leaves the instructions
    std::vector<int> keys = {KEY_A}; // report page 1
    keys.insert(keys.end(), REPORT_PAGE_COUNT, KEY_RIGHT);
    keys.push_back(KEY_LEFT);
    keys.push_back(KEY_DOWN); // pictures
    keys.insert(keys.end(), GALLERY_SIZE, KEY_RIGHT);
    keys.push_back(KEY_LEFT);
    keys.insert(keys.end(), {KEY_DOWN, KEY_LEFT, KEY_RIGHT});             // credits
    keys.insert(keys.end(), {KEY_DOWN, KEY_2, KEY_TAB, KEY_1, KEY_DOWN}); // music and its songs
    keys.insert(keys.end(), {KEY_F1, KEY_F1, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_ESCAPE});
    return keys;
}
