// The blends as their formulas read, one lane at a time. This is the definition every
// vector version must match byte for byte, and the fallback where no vector version exists.
// Built without the compiler's auto-vectorisation, so it stays the plain baseline.
#include "render/blend.h"

#include <algorithm>

namespace {

// The byte in lane 0 (blue) to 3 (alpha) of a pixel word.
uint32_t lane_byte(uint32_t word, int lane) {
    return (word >> (8 * lane)) & 0xff;
}

// A byte repeated in both halves of a 16-bit word, shifted right by one: 0..32767.
uint32_t widen_half(uint32_t byte) {
    return byte * 257 / 2;
}

// The high 16 bits of a 16 x 16-bit product.
uint32_t multiply_high(uint32_t a, uint32_t b) {
    return (a * b) >> 16;
}

uint32_t blend_pixel(uint32_t source, uint32_t destination) {
    const uint32_t inverse_alpha = widen_half(255 - lane_byte(source, 3));
    uint32_t result = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const uint32_t s = lane_byte(source, lane);
        const uint32_t d = lane_byte(destination, lane);
        const uint32_t kept = multiply_high(widen_half(d), inverse_alpha) >> 6;
        result |= std::min(255u, s + kept) << (8 * lane);
    }
    return result;
}

uint32_t blend_pixel_intensity(uint32_t source, uint32_t destination, uint32_t k) {
    const uint32_t strength = widen_half(k);
    const uint32_t alpha_strength = multiply_high(widen_half(lane_byte(source, 3)), strength);
    const uint32_t inverse = alpha_strength ^ 0x3fff;
    uint32_t result = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const uint32_t s = lane_byte(source, lane);
        const uint32_t d = lane_byte(destination, lane);
        const uint32_t kept = multiply_high(widen_half(d), inverse) >> 5;
        const uint32_t added = multiply_high(widen_half(s), strength) >> 6;
        result |= std::min(255u, kept + added) << (8 * lane);
    }
    return result;
}

} // namespace

void blend_row_scalar(uint32_t* destination, const uint32_t* source, int count) {
    for (int i = 0; i < count; ++i)
        destination[i] = blend_pixel(source[i], destination[i]);
}

void blend_row_intensity_scalar(uint32_t* destination, const uint32_t* source, int count,
                                uint32_t k4) {
    const uint32_t k = k4 & 0xff;
    for (int i = 0; i < count; ++i)
        destination[i] = blend_pixel_intensity(source[i], destination[i], k);
}
