// e2e_expect frame: the screenshot must show the expected frame exactly outside the flares,
// and each flare blended at one intensity of its pulse.
#include "tests/e2e/expect.h"
#include "tests/e2e/expect_flares.h"
#include "tests/e2e/expect_frame.h"

#include "tests/e2e/expect_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int NORMAL_LOWEST = 153; // floor(0.6 x 255 + 0.5): the normal pulse's lowest byte

// The byte of flare n's (0-2) intensity t seconds into the main loop: cos(speed x t x factor)
// x amplitude + base, times 255 and rounded.
int pulse_byte(size_t n, double t, bool fast) {
    const double factors[3] = {0.25, 0.31, 0.41};
    const double speed = fast ? 25.0 : 1.0, amplitude = fast ? 0.5 : 0.2, base = fast ? 0.5 : 0.8;
    const double intensity = std::cos(speed * t * factors[n]) * amplitude + base;
    return std::clamp(static_cast<int>(std::floor(intensity * 255 + 0.5)), 0, 255);
}

// Compares the frame with the screenshot pixel for pixel, leaving out the areas of the flares
// in left_out (null: none); marks the differing pixels in diff and describes the first in
// *report. False when any differs.
bool check_pixels(const uint32_t* frame, const std::vector<Flare>* left_out, const Picture& shot,
                  std::vector<uint32_t>* diff, std::string* report) {
    long differing = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < FRAME_H; ++y)
        for (int x = 0; x < FRAME_W; ++x) {
            if (left_out && in_any_flare(*left_out, x, y))
                continue;
            const size_t at = static_cast<size_t>(y) * FRAME_W + x;
            if (((frame[at] ^ shot.pixels[at]) & RGB_MASK) == 0)
                continue;
            if (differing++ == 0) {
                first_x = x;
                first_y = y;
            }
            mark(*diff, FRAME_W, x, y);
        }
    if (differing == 0)
        return true;
    const size_t at = static_cast<size_t>(first_y) * FRAME_W + first_x;
    char line[200];
    std::snprintf(line, sizeof line,
                  "; %ld pixels differ%s, the first at (%d, %d) in the %s: #%06x shown, #%06x "
                  "expected",
                  differing, left_out ? " outside the flares" : "", first_x, first_y,
                  region_name(first_x, first_y), shot.pixels[at] & RGB_MASK, frame[at] & RGB_MASK);
    *report += line;
    return false;
}

// With --at: the flares blended over the expected frame at the bytes of that time, in their
// order, and every pixel compared; false with the first difference in *report.
bool check_whole_frame(const Expected& expected, double t, bool fast, const Picture& shot,
                       std::vector<uint32_t>* diff, std::string* report) {
    std::vector<uint32_t> frame(expected.frame->pixels(),
                                expected.frame->pixels() + FRAME_W * FRAME_H);
    for (size_t n = 0; n < expected.flares.size(); ++n) {
        const Flare& flare = expected.flares[n];
        const int k = pulse_byte(n, t, fast);
        for (int y = flare.area.top; y < flare.area.bottom; ++y)
            for (int x = flare.area.left; x < flare.area.right; ++x) {
                uint32_t& under = frame[static_cast<size_t>(y) * FRAME_W + x];
                under = rule_flare_blend(flare.at(x, y), under, k);
            }
        char line[64];
        std::snprintf(line, sizeof line, "; flare %zu at %d", n + 1, k);
        *report += line;
    }
    return check_pixels(frame.data(), nullptr, shot, diff, report);
}

// Marks in diff the flare's own pixels where its closest fit and the screenshot differ.
void mark_flare_differences(const std::vector<Flare>& flares, size_t which, const FlareFit& fit,
                            const Picture& shot, std::vector<uint32_t>* diff) {
    const Area& a = flares[which].area;
    const int w = a.right - a.left;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
            const uint32_t want = fit.best_area[static_cast<size_t>(y - a.top) * w + (x - a.left)];
            if (flare_owns(flares, which, x, y) &&
                ((want ^ shot.pixels[static_cast<size_t>(y) * FRAME_W + x]) & RGB_MASK))
                mark(*diff, FRAME_W, x, y);
        }
}

// Fits each flare to the screenshot and describes the fits in *report: in the normal pulse
// every flare must show 153-255; in the fast one some flare must show less. False when that
// does not hold or a flare fits at no intensity.
bool check_flares(const Expected& expected, const Picture& shot, bool fast,
                  std::vector<uint32_t>* diff, std::string* report) {
    bool ok = true;
    bool fast_seen = false;
    for (size_t n = 0; n < expected.flares.size(); ++n) {
        const FlareFit fit = fit_flare(expected.flares, n, *expected.frame, shot);
        char line[160];
        if (fit.best < 0) {
            ok = false;
            std::snprintf(line, sizeof line,
                          "; flare %zu: its most opaque pixel shows at no intensity", n + 1);
        } else if (fit.matches.empty()) {
            ok = false;
            std::snprintf(line, sizeof line,
                          "; flare %zu matches at no intensity (at best %d, %ld pixels differ)",
                          n + 1, fit.best, fit.best_diff);
            mark_flare_differences(expected.flares, n, fit, shot, diff);
        } else {
            const int low = fit.matches.front(), high = fit.matches.back();
            std::snprintf(line, sizeof line, "; flare %zu at %d-%d", n + 1, low, high);
            if (!fast && high < NORMAL_LOWEST) {
                ok = false;
                *report += "; below the normal pulse";
            }
            fast_seen = fast_seen || high < NORMAL_LOWEST;
        }
        *report += line;
    }
    if (fast && !fast_seen) {
        ok = false;
        *report += "; no flare below the normal pulse yet";
    }
    return ok;
}

} // namespace

int expect_frame_command(int argc, char** argv) {
    FrameArgs args;
    Expected expected;
    if (const int status = prepare_expected(argc, argv, &args, &expected))
        return status;
    const Picture shot = ppm_read(args.shot);
    if (shot.width != FRAME_W || shot.height != FRAME_H) {
        std::printf("%s: the screen is %dx%d, not %dx%d\n", args.shot, shot.width, shot.height,
                    FRAME_W, FRAME_H);
        return EXPECT_MISMATCH;
    }
    std::vector<uint32_t> diff = darkened(shot);
    std::string report = expected.note;
    bool ok = false;
    if (args.at >= 0) {
        ok = check_whole_frame(expected, args.at, args.fast, shot, &diff, &report);
    } else {
        const bool outside_ok =
            check_pixels(expected.frame->pixels(), &expected.flares, shot, &diff, &report);
        const bool flares_ok = check_flares(expected, shot, args.fast, &diff, &report);
        ok = outside_ok && flares_ok;
    }
    std::printf("%s: %s\n", ok ? "match" : "MISMATCH", report.c_str());
    if (!ok && args.diff && !ppm_write(args.diff, FRAME_W, FRAME_H, diff))
        std::fprintf(stderr, "e2e_expect: cannot write %s\n", args.diff);
    return ok ? EXPECT_MATCH : EXPECT_MISMATCH;
}
