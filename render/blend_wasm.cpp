// The blends four pixels per step in WebAssembly SIMD's 128-bit vectors. WebAssembly has no
// instruction for the high half of an unsigned 16 x 16-bit product, which SSE2's version lives
// on (emscripten's _mm_mulhi_epu16 is two widening multiplies and a shuffle); the 32-bit
// products come whole from i32x4.dot_i16x8_s instead: with the factor's odd (or even) 16-bit
// lanes zero, each 32-bit lane holds the product of the data's even (or odd) lane, exactly,
// since both factors stay below 32768. A blend's kept and added parts are those products
// shifted right as the scalar reference shifts them (16 and then 5 or 6 bits, in one go); the
// even and odd lanes' results are packed to bytes and put back in pixel order by one shuffle.
// Byte shuffles are swizzles with constant indices, which engines compile to one pshufb.
#include "render/blend.h"
#include "render/blend_steps.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

namespace {

// Bytes 0-7 (or 8-15) repeated in both halves of 16-bit lanes and halved: h(byte), 0..32767.
inline v128_t widen_half_low(v128_t bytes) {
    return wasm_u16x8_shr(
        wasm_i8x16_shuffle(bytes, bytes, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7), 1);
}
inline v128_t widen_half_high(v128_t bytes) {
    return wasm_u16x8_shr(wasm_i8x16_shuffle(bytes, bytes, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13,
                                             13, 14, 14, 15, 15),
                          1);
}

// h(alpha) of each pixel in the low half of its 32-bit lane, zero above.
inline v128_t widen_half_alpha(v128_t pixels) {
    return wasm_u32x4_shr(
        wasm_i8x16_swizzle(pixels, wasm_i8x16_make(3, 3, -128, -128, 7, 7, -128, -128, 11, 11, -128,
                                                   -128, 15, 15, -128, -128)),
        1);
}

// The products of the 16-bit lanes of two pixels (as widen_half_* gives them) with a factor
// per pixel, each factor in the low half of a 32-bit lane with zero above ([f0, f0, f1, f1]):
// the even lanes' (blue, red) products, and the odd lanes' (green, alpha).
struct Products {
    v128_t even, odd;
};
inline Products products(v128_t lanes, v128_t factors) {
    return {wasm_i32x4_dot_i16x8(lanes, factors),
            wasm_i32x4_dot_i16x8(lanes, wasm_i32x4_shl(factors, 16))};
}

// Four pixels' results from their even and odd lanes' 32-bit results (pixels 0-1, then 2-3),
// saturated to bytes, in pixel order.
inline v128_t pack_results(v128_t even01, v128_t odd01, v128_t even23, v128_t odd23) {
    const v128_t bytes = wasm_u8x16_narrow_i16x8(wasm_u16x8_narrow_i32x4(even01, odd01),
                                                 wasm_u16x8_narrow_i32x4(even23, odd23));
    // b0 r0 b1 r1 g0 a0 g1 a1 b2 r2 b3 r3 g2 a2 g3 a3
    return wasm_i8x16_swizzle(
        bytes, wasm_i8x16_make(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15));
}

inline v128_t blend4(v128_t source, v128_t destination) {
    // h(255 - alpha) = h(alpha) ^ 0x7fff.
    const v128_t inverse_alpha = wasm_v128_xor(widen_half_alpha(source), wasm_i32x4_splat(0x7fff));
    const Products low = products(widen_half_low(destination),
                                  wasm_i32x4_shuffle(inverse_alpha, inverse_alpha, 0, 0, 1, 1));
    const Products high = products(widen_half_high(destination),
                                   wasm_i32x4_shuffle(inverse_alpha, inverse_alpha, 2, 2, 3, 3));
    const v128_t kept = pack_results(wasm_u32x4_shr(low.even, 22), wasm_u32x4_shr(low.odd, 22),
                                     wasm_u32x4_shr(high.even, 22), wasm_u32x4_shr(high.odd, 22));
    return wasm_u8x16_add_sat(kept, source);
}

// Two pixels' sums in 32-bit lanes, even and odd 16-bit lanes apart: kept (h(d) x inverse
// >> 21) plus added (h(s) x K >> 22, as products(h(s), K) gives them before the shift).
inline void sums2(v128_t destination, v128_t inverse, const Products& added, v128_t* even,
                  v128_t* odd) {
    const Products kept = products(destination, inverse);
    *even = wasm_i32x4_add(wasm_u32x4_shr(kept.even, 21), wasm_u32x4_shr(added.even, 22));
    *odd = wasm_i32x4_add(wasm_u32x4_shr(kept.odd, 21), wasm_u32x4_shr(added.odd, 22));
}

// The intensity blend: h(d) x (alpha strength ^ 0x3fff) >> 21 plus h(s) x K >> 22, where the
// alpha strength is h(alpha) x K >> 16; sums up to 510, which the pack saturates.
inline v128_t blend4_intensity(v128_t source, v128_t destination, v128_t strength) {
    const Products added01 = products(widen_half_low(source), strength);
    const Products added23 = products(widen_half_high(source), strength);
    // Lanes 1 and 3 of the odd products are the pixels' h(alpha) x K.
    const v128_t alpha_strength =
        wasm_u32x4_shr(wasm_i32x4_shuffle(added01.odd, added23.odd, 1, 3, 5, 7), 16);
    const v128_t inverse = wasm_v128_xor(alpha_strength, wasm_i32x4_splat(0x3fff));
    v128_t even01, odd01, even23, odd23;
    sums2(widen_half_low(destination), wasm_i32x4_shuffle(inverse, inverse, 0, 0, 1, 1), added01,
          &even01, &odd01);
    sums2(widen_half_high(destination), wasm_i32x4_shuffle(inverse, inverse, 2, 2, 3, 3), added23,
          &even23, &odd23);
    return pack_results(even01, odd01, even23, odd23);
}

// Loads and stores of four pixels, and of the last 1-3 of a row.
struct WasmLanes {
    static v128_t load4(const uint32_t* pixels) { return wasm_v128_load(pixels); }
    static void store4(uint32_t* pixels, v128_t value) { wasm_v128_store(pixels, value); }

    // The last 1-3 pixels of a row, touching nothing past them.
    static v128_t load_tail(const uint32_t* pixels, int count) {
        if (count == 1)
            return wasm_v128_load32_zero(pixels);
        const v128_t pair = wasm_v128_load64_zero(pixels);
        if (count == 2)
            return pair;
        return wasm_v128_load32_lane(pixels + 2, pair, 2);
    }
    static void store_tail(uint32_t* pixels, int count, v128_t value) {
        if (count == 1) {
            wasm_v128_store32_lane(pixels, value, 0);
            return;
        }
        wasm_v128_store64_lane(pixels, value, 0);
        if (count == 3)
            wasm_v128_store32_lane(pixels + 2, value, 2);
    }
};

// h(k) in the low half of every 32-bit lane, from k repeated in the four bytes of k4.
inline v128_t strength_factors(uint32_t k4) {
    const uint32_t k = k4 & 0xff;
    return wasm_i32x4_splat(static_cast<int32_t>(k * 257 / 2));
}

} // namespace

bool blend_has_wasm_simd() {
    return true;
}

void blend_row_wasm(uint32_t* destination, const uint32_t* source, int count) {
    blend_row_by_fours<WasmLanes>(destination, source, count,
                                  [](v128_t s, v128_t d) { return blend4(s, d); });
}

void blend_row_intensity_wasm(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4) {
    const v128_t strength = strength_factors(k4);
    blend_row_by_fours<WasmLanes>(destination, source, count, [strength](v128_t s, v128_t d) {
        return blend4_intensity(s, d, strength);
    });
}

#else

// Without WebAssembly SIMD the entry points are the scalar definitions.
bool blend_has_wasm_simd() {
    return false;
}
void blend_row_wasm(uint32_t* destination, const uint32_t* source, int count) {
    blend_row_scalar(destination, source, count);
}
void blend_row_intensity_wasm(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4) {
    blend_row_intensity_scalar(destination, source, count, k4);
}

#endif
