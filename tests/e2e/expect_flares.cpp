// Fitting a flare's intensity: the most opaque pixel tells the intensities apart, so each
// candidate is tried there first and over the whole area only when that pixel agrees.
#include "tests/e2e/expect_flares.h"

#include "tests/e2e/expect_rules.h"

#include <cstring>

namespace {

// The pixel of a flare's own area where it is most opaque: the one that tells its
// intensities apart best. False when the flare owns no pixel.
bool flare_probe(const std::vector<Flare>& flares, size_t which, int* probe_x, int* probe_y) {
    const Flare& flare = flares[which];
    const Area& a = flare.area;
    int best_alpha = -1;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const int alpha = static_cast<int>(flare.at(x, y) >> 24);
            if (alpha > best_alpha && flare_owns(flares, which, x, y)) {
                best_alpha = alpha;
                *probe_x = x;
                *probe_y = y;
            }
        }
    return best_alpha >= 0;
}

// The frame's pixels under the flare's area, rows of the area's width.
std::vector<uint32_t> area_of(const PixelSurface& frame, const Area& a) {
    const int w = a.right - a.left, h = a.bottom - a.top;
    std::vector<uint32_t> under(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&under[static_cast<size_t>(y) * w],
                    frame.pixels() + static_cast<size_t>(a.top + y) * FRAME_W + a.left,
                    sizeof(uint32_t) * w);
    return under;
}

// The flare blended at intensity k over under, the frame's pixels of its area.
std::vector<uint32_t> blend_area(const Flare& flare, const std::vector<uint32_t>& under, int k) {
    const Area& a = flare.area;
    const int w = a.right - a.left;
    std::vector<uint32_t> blended(under.size());
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const size_t at = static_cast<size_t>(y - a.top) * w + (x - a.left);
            blended[at] = rule_flare_blend(flare.at(x, y), under[at], k);
        }
    return blended;
}

// The number of the flare's own pixels where blended and the screenshot differ.
long count_flare_differences(const std::vector<Flare>& flares, size_t which,
                             const std::vector<uint32_t>& blended, const Picture& shot) {
    const Area& a = flares[which].area;
    const int w = a.right - a.left;
    long diff = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const uint32_t want = blended[static_cast<size_t>(y - a.top) * w + (x - a.left)];
            const uint32_t got = shot.pixels[static_cast<size_t>(y) * FRAME_W + x];
            if (((want ^ got) & RGB_MASK) != 0 && flare_owns(flares, which, x, y))
                ++diff;
        }
    return diff;
}

} // namespace

bool in_any_flare(const std::vector<Flare>& flares, int x, int y) {
    for (const Flare& flare : flares)
        if (flare.area.contains(x, y))
            return true;
    return false;
}

bool flare_owns(const std::vector<Flare>& flares, size_t which, int x, int y) {
    for (size_t other = 0; other < flares.size(); ++other)
        if (other != which && flares[other].area.contains(x, y))
            return false;
    return true;
}

FlareFit fit_flare(const std::vector<Flare>& flares, size_t which, const PixelSurface& frame,
                   const Picture& shot) {
    const Flare& flare = flares[which];
    FlareFit fit;
    int px = 0, py = 0;
    if (!flare_probe(flares, which, &px, &py))
        return fit;
    const std::vector<uint32_t> under = area_of(frame, flare.area);
    const uint32_t probe_under = frame.pixels()[static_cast<size_t>(py) * FRAME_W + px];
    const uint32_t probe_shown = shot.pixels[static_cast<size_t>(py) * FRAME_W + px];
    for (int k = 0; k < 256; ++k) {
        const uint32_t probe = rule_flare_blend(flare.at(px, py), probe_under, k);
        if (((probe ^ probe_shown) & RGB_MASK) != 0)
            continue;
        std::vector<uint32_t> blended = blend_area(flare, under, k);
        const long diff = count_flare_differences(flares, which, blended, shot);
        if (diff == 0)
            fit.matches.push_back(k);
        if (fit.best_diff < 0 || diff < fit.best_diff) {
            fit.best_diff = diff;
            fit.best = k;
            fit.best_area = std::move(blended);
        }
    }
    return fit;
}
