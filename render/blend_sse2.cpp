// The blends four pixels per 128-bit step: bytes widened to 16-bit lanes, products kept by
// their high halves, results packed back with unsigned saturation. SSE2 is part of every
// x86-64 processor, so this is the version used where AVX2 is missing.
#include "render/blend.h"
#include "render/blend_steps.h"

#if defined(__SSE2__)

#include <emmintrin.h>

namespace {

// Bytes 0-7 (or 8-15) repeated in both halves of 16-bit lanes and halved: 0..32767.
inline __m128i widen_half_low(__m128i bytes) {
    return _mm_srli_epi16(_mm_unpacklo_epi8(bytes, bytes), 1);
}
inline __m128i widen_half_high(__m128i bytes) {
    return _mm_srli_epi16(_mm_unpackhi_epi8(bytes, bytes), 1);
}

// Each pixel's alpha lane (16-bit lane 3 of its four) copied into all four of its lanes.
inline __m128i spread_alpha(__m128i lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xff), 0xff);
}

// Two pixels in 16-bit lanes: the destination scaled by 255 - source alpha.
inline __m128i kept_by_inverse_alpha(__m128i destination, __m128i inverse_alpha) {
    return _mm_srli_epi16(_mm_mulhi_epu16(destination, inverse_alpha), 6);
}

inline __m128i blend4(__m128i source, __m128i destination) {
    const __m128i inverse_source = _mm_xor_si128(source, _mm_set1_epi32(-1));
    const __m128i low = kept_by_inverse_alpha(widen_half_low(destination),
                                              spread_alpha(widen_half_low(inverse_source)));
    const __m128i high = kept_by_inverse_alpha(widen_half_high(destination),
                                               spread_alpha(widen_half_high(inverse_source)));
    return _mm_adds_epu8(_mm_packus_epi16(low, high), source);
}

// Two pixels in 16-bit lanes; source_strength is h(s) x K >> 16, whose alpha lane is the
// alpha scaled by the intensity.
inline __m128i blend2_intensity(__m128i source_strength, __m128i destination) {
    const __m128i inverse = _mm_xor_si128(spread_alpha(source_strength), _mm_set1_epi16(0x3fff));
    const __m128i kept = _mm_srli_epi16(_mm_mulhi_epu16(destination, inverse), 5);
    return _mm_add_epi16(kept, _mm_srli_epi16(source_strength, 6));
}

inline __m128i blend4_intensity(__m128i source, __m128i destination, __m128i strength) {
    const __m128i low = blend2_intensity(_mm_mulhi_epu16(widen_half_low(source), strength),
                                         widen_half_low(destination));
    const __m128i high = blend2_intensity(_mm_mulhi_epu16(widen_half_high(source), strength),
                                          widen_half_high(destination));
    return _mm_packus_epi16(low, high);
}

// Loads and stores of four pixels, and of the last 1-3 of a row.
struct Sse2Lanes {
    static __m128i load4(const uint32_t* pixels) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    }
    static void store4(uint32_t* pixels, __m128i value) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), value);
    }

    // The last 1-3 pixels of a row, touching nothing past them.
    static __m128i load_tail(const uint32_t* pixels, int count) {
        if (count == 1)
            return _mm_cvtsi32_si128(static_cast<int>(pixels[0]));
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels));
        if (count == 2)
            return pair;
        return _mm_unpacklo_epi64(pair, _mm_cvtsi32_si128(static_cast<int>(pixels[2])));
    }
    static void store_tail(uint32_t* pixels, int count, __m128i value) {
        if (count == 1) {
            pixels[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(value));
            return;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), value);
        if (count == 3)
            pixels[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(value, 8)));
    }
};

// h(k) in every 16-bit lane, from k repeated in the four bytes of k4.
inline __m128i strength_lanes(uint32_t k4) {
    return widen_half_low(_mm_set1_epi32(static_cast<int>(k4)));
}

} // namespace

void blend_row_sse2(uint32_t* destination, const uint32_t* source, int count) {
    blend_row_by_fours<Sse2Lanes>(destination, source, count,
                                  [](__m128i s, __m128i d) { return blend4(s, d); });
}

void blend_row_intensity_sse2(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4) {
    const __m128i strength = strength_lanes(k4);
    blend_row_by_fours<Sse2Lanes>(destination, source, count, [strength](__m128i s, __m128i d) {
        return blend4_intensity(s, d, strength);
    });
}

#else

// Without SSE2 the vector entry points are the scalar definitions.
void blend_row_sse2(uint32_t* destination, const uint32_t* source, int count) {
    blend_row_scalar(destination, source, count);
}
void blend_row_intensity_sse2(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4) {
    blend_row_intensity_scalar(destination, source, count, k4);
}

#endif
