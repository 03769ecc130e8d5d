// e2e_expect fit: on a full screen of another size the expected frame (flares left out) must
// fill the area that fits it with its aspect kept, centred, between black bars.
#include "tests/e2e/expect.h"
#include "tests/e2e/expect_frame.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int FIT_REACH = 2; // how far a scaler may sample from a pixel's place (SDL's own: 2)
constexpr int FIT_SLACK = 3; // rounding a scaled pixel may add to its neighbours' range
constexpr double FIT_OUTLIERS = 0.0005; // share of scaled pixels that may still fall outside it

// Whether (x, y) lies in a flare's area or so close to it that scaling may blend the flare in.
bool near_flare(const std::vector<Flare>& flares, int x, int y) {
    for (const Flare& flare : flares) {
        const Area& a = flare.area;
        if (x >= a.left - FIT_REACH && x < a.right + FIT_REACH && y >= a.top - FIT_REACH &&
            y < a.bottom + FIT_REACH)
            return true;
    }
    return false;
}

// Whether each channel of shown lies within the range of the frame's pixels around (x, y),
// widened by FIT_SLACK.
bool within_neighbours(const PixelSurface& frame, int x, int y, uint32_t shown) {
    for (int lane = 0; lane < 3; ++lane) {
        int low = 255, high = 0;
        for (int ny = std::max(y - FIT_REACH, 0); ny <= std::min(y + FIT_REACH, FRAME_H - 1); ++ny)
            for (int nx = std::max(x - FIT_REACH, 0); nx <= std::min(x + FIT_REACH, FRAME_W - 1);
                 ++nx) {
                const int v =
                    (frame.pixels()[static_cast<size_t>(ny) * FRAME_W + nx] >> (8 * lane)) & 0xff;
                low = std::min(low, v);
                high = std::max(high, v);
            }
        const int v = (shown >> (8 * lane)) & 0xff;
        if (v < low - FIT_SLACK || v > high + FIT_SLACK)
            return false;
    }
    return true;
}

// Where a full screen of w x h shows the frame scaled to fit with its aspect kept, centred.
Area fitted_area(int w, int h) {
    const double scale =
        std::min(static_cast<double>(w) / FRAME_W, static_cast<double>(h) / FRAME_H);
    const int fw = static_cast<int>(FRAME_W * scale + 0.5);
    const int fh = static_cast<int>(FRAME_H * scale + 0.5);
    return {(w - fw) / 2, (h - fh) / 2, (w - fw) / 2 + fw, (h - fh) / 2 + fh};
}

// The number of lit pixels in the bars around fit, each marked in diff. Filtering may blend
// the picture's edge into the bars' first pixels, so those are left out.
long count_lit_bar_pixels(const Picture& shot, const Area& fit, std::vector<uint32_t>* diff) {
    const Area edge = {fit.left - FIT_REACH, fit.top - FIT_REACH, fit.right + FIT_REACH,
                       fit.bottom + FIT_REACH};
    long lit = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (!edge.contains(x, y) && shot.pixels[static_cast<size_t>(y) * shot.width + x]) {
                ++lit;
                mark(*diff, shot.width, x, y);
            }
    return lit;
}

// The share of frame pixels whose place in fit shows a colour outside their neighbourhood's
// range, each marked in diff. Whatever the scaling filter, the screen at the centre of a frame
// pixel shows a mix of that pixel and its neighbours. The outermost pixels are left out:
// scalers treat the picture's edge each their own way.
double share_unlike_neighbours(const Expected& expected, const Picture& shot, const Area& fit,
                               std::vector<uint32_t>* diff) {
    const double sx = static_cast<double>(fit.right - fit.left) / FRAME_W;
    const double sy = static_cast<double>(fit.bottom - fit.top) / FRAME_H;
    long outside_range = 0, compared = 0;
    for (int y = 1; y < FRAME_H - 1; ++y)
        for (int x = 1; x < FRAME_W - 1; ++x) {
            if (near_flare(expected.flares, x, y))
                continue;
            const int px = fit.left + static_cast<int>((x + 0.5) * sx);
            const int py = fit.top + static_cast<int>((y + 0.5) * sy);
            const uint32_t got = shot.pixels[static_cast<size_t>(py) * shot.width + px];
            ++compared;
            if (!within_neighbours(*expected.frame, x, y, got)) {
                ++outside_range;
                mark(*diff, shot.width, px, py);
            }
        }
    return static_cast<double>(outside_range) / static_cast<double>(compared);
}

} // namespace

int expect_fit_command(int argc, char** argv) {
    FrameArgs args;
    Expected expected;
    if (const int status = prepare_expected(argc, argv, &args, &expected))
        return status;
    const Picture shot = ppm_read(args.shot);
    if (shot.width == 0) {
        std::printf("%s: not a screenshot\n", args.shot);
        return EXPECT_MISMATCH;
    }
    const Area fit = fitted_area(shot.width, shot.height);
    std::vector<uint32_t> diff = darkened(shot);
    const long lit_bar_pixels = count_lit_bar_pixels(shot, fit, &diff);
    const double share = share_unlike_neighbours(expected, shot, fit, &diff);
    const bool ok = lit_bar_pixels == 0 && share <= FIT_OUTLIERS;
    std::printf("%s: %s on %dx%d, the frame at (%d, %d)-(%d, %d), %ld lit pixels in the bars, "
                "%.3f %% of the pixels unlike their neighbourhood (at most %.3f %%)\n",
                ok ? "match" : "MISMATCH", expected.note.c_str(), shot.width, shot.height, fit.left,
                fit.top, fit.right, fit.bottom, lit_bar_pixels, 100 * share, 100 * FIT_OUTLIERS);
    if (!ok && args.diff && !ppm_write(args.diff, shot.width, shot.height, diff))
        std::fprintf(stderr, "e2e_expect: cannot write %s\n", args.diff);
    return ok ? EXPECT_MATCH : EXPECT_MISMATCH;
}
