// The band's rectangle rule and the intensity blend, each written out from its definition
// one byte at a time, in plain arithmetic.
#include "tests/e2e/expect_rules.h"

#include <algorithm>

namespace {

constexpr int BAND_W = 800;
constexpr int BAND_H = 450;

// A byte as a 15-bit fraction: the byte in both halves of a 16-bit word, halved.
uint32_t fraction15(uint32_t byte) {
    return byte * 257 / 2;
}

uint32_t byte_at(uint32_t word, int shift) {
    return (word >> shift) & 0xff;
}

} // namespace

ScreenRect rule_picture_rect(int w, int h) {
    const int left = BAND_W / 2 - w / 2, top = BAND_H / 2 - h / 2;
    if (w == BAND_W)
        return ScreenRect(0, top, BAND_W, top + 2 * (h / 2));
    if (h == BAND_H)
        return ScreenRect(left, 0, left + 2 * (w / 2), BAND_H);
    return ScreenRect(0, 0, BAND_W, BAND_H);
}

uint32_t rule_flare_blend(uint32_t flare, uint32_t destination, int k) {
    const uint32_t strength = fraction15(static_cast<uint32_t>(k));
    // The flare's alpha scaled by the intensity, and what it leaves of the destination, as
    // 14-bit fractions.
    const uint32_t covered = fraction15(byte_at(flare, 24)) * strength / 65536;
    const uint32_t left_over = 16383 - covered;
    uint32_t blended = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t under = fraction15(byte_at(destination, shift)) * left_over / (1u << 21);
        const uint32_t over = fraction15(byte_at(flare, shift)) * strength / (1u << 22);
        blended |= std::min<uint32_t>(255, under + over) << shift;
    }
    return blended;
}
