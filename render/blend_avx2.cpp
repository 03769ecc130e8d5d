// The blends eight pixels per 256-bit step, for processors with AVX2; the same lane
// arithmetic as the SSE2 version. Built with AVX2 enabled, so it may only be called after
// blend_has_avx2() said the processor has it. The last 1-7 pixels of a row go to the SSE2
// version.
#include "render/blend.h"

#if defined(__AVX2__)

#include <immintrin.h>

bool blend_avx2_built() {
    return true;
}

namespace {

// Bytes repeated in both halves of 16-bit lanes and halved (0..32767); low takes bytes 0-7
// of each 128-bit half, high bytes 8-15, so a pack puts the pixels back in order.
inline __m256i widen_half_low(__m256i bytes) {
    return _mm256_srli_epi16(_mm256_unpacklo_epi8(bytes, bytes), 1);
}
inline __m256i widen_half_high(__m256i bytes) {
    return _mm256_srli_epi16(_mm256_unpackhi_epi8(bytes, bytes), 1);
}

// Each pixel's alpha byte copied into its four bytes.
inline __m256i spread_alpha_bytes(__m256i bytes) {
    const __m256i pick = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3,
                                          3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    return _mm256_shuffle_epi8(bytes, pick);
}

// Each pixel's 16-bit alpha lane copied into its four lanes.
inline __m256i spread_alpha_lanes(__m256i lanes) {
    const __m256i pick = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6,
                                          7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    return _mm256_shuffle_epi8(lanes, pick);
}

inline __m256i blend8(__m256i source, __m256i destination) {
    const __m256i inverse_alpha =
        spread_alpha_bytes(_mm256_xor_si256(source, _mm256_set1_epi32(-1)));
    const __m256i low = _mm256_srli_epi16(
        _mm256_mulhi_epu16(widen_half_low(destination), widen_half_low(inverse_alpha)), 6);
    const __m256i high = _mm256_srli_epi16(
        _mm256_mulhi_epu16(widen_half_high(destination), widen_half_high(inverse_alpha)), 6);
    return _mm256_adds_epu8(_mm256_packus_epi16(low, high), source);
}

// Four pixels in 16-bit lanes; source_strength is h(s) x K >> 16, whose alpha lane is the
// alpha scaled by the intensity.
inline __m256i blend4_intensity(__m256i source_strength, __m256i destination) {
    const __m256i inverse =
        _mm256_xor_si256(spread_alpha_lanes(source_strength), _mm256_set1_epi16(0x3fff));
    const __m256i kept = _mm256_srli_epi16(_mm256_mulhi_epu16(destination, inverse), 5);
    return _mm256_add_epi16(kept, _mm256_srli_epi16(source_strength, 6));
}

inline __m256i blend8_intensity(__m256i source, __m256i destination, __m256i strength) {
    const __m256i low = blend4_intensity(_mm256_mulhi_epu16(widen_half_low(source), strength),
                                         widen_half_low(destination));
    const __m256i high = blend4_intensity(_mm256_mulhi_epu16(widen_half_high(source), strength),
                                          widen_half_high(destination));
    return _mm256_packus_epi16(low, high);
}

inline __m256i load8(const uint32_t* pixels) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
}
inline void store8(uint32_t* pixels, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), value);
}

} // namespace

void blend_row_avx2(uint32_t* destination, const uint32_t* source, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8)
        store8(destination + i, blend8(load8(source + i), load8(destination + i)));
    if (i < count)
        blend_row_sse2(destination + i, source + i, count - i);
}

void blend_row_intensity_avx2(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4) {
    const __m256i strength = widen_half_low(_mm256_set1_epi32(static_cast<int>(k4)));
    int i = 0;
    for (; i + 8 <= count; i += 8)
        store8(destination + i,
               blend8_intensity(load8(source + i), load8(destination + i), strength));
    if (i < count)
        blend_row_intensity_sse2(destination + i, source + i, count - i, k4);
}

#else

// Built without AVX2 (another processor family): blend_has_avx2() is false then and these
// are never chosen; they still give the defined bytes.
bool blend_avx2_built() {
    return false;
}
void blend_row_avx2(uint32_t* destination, const uint32_t* source, int count) {
    blend_row_scalar(destination, source, count);
}
void blend_row_intensity_avx2(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4) {
    blend_row_intensity_scalar(destination, source, count, k4);
}

#endif
