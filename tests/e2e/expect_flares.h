// Which intensity of its pulse each flare shows in a screenshot: every intensity is tried,
// the flare blended over the expected frame, until the flare's own pixels match.
#pragma once

#include "tests/e2e/expect_frame.h"

#include <cstdint>
#include <vector>

// Whether (x, y) lies in some flare's area.
bool in_any_flare(const std::vector<Flare>& flares, int x, int y);
// Whether (x, y) of flare which's area lies in no other flare's area: only there is what
// the screen shows that flare's alone.
bool flare_owns(const std::vector<Flare>& flares, size_t which, int x, int y);

// The intensities (bytes 0-255) at which the flare blended over the expected frame gives
// exactly what the screenshot shows in its area, and the closest candidate when none does.
struct FlareFit {
    std::vector<int> matches; // rising
    int best = -1;            // the candidate with the fewest differences; -1: none came close
    long best_diff = -1;      // how many pixels differ there
    std::vector<uint32_t> best_area; // the flare's area at best, rows of its width
};

// Fits flare which of flares over frame (FRAME_W x FRAME_H) to the screenshot of the same
// size.
FlareFit fit_flare(const std::vector<Flare>& flares, size_t which, const PixelSurface& frame,
                   const Picture& shot);
