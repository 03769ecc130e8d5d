#include "resources/pixel_rows.h"

#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

void pixel_row_from_bgr_plain(uint32_t* out, const uint8_t* in, uint32_t width) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    for (uint32_t x = 0; x < width; ++x, bytes += 4, in += 3) {
        bytes[0] = in[0];
        bytes[1] = in[1];
        bytes[2] = in[2];
        bytes[3] = 0;
    }
}

void pixel_row_from_rgb_plain(uint32_t* out, const uint8_t* in, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, in += 3)
        out[x] = static_cast<uint32_t>(in[0]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[2];
}

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels a step: a 32-byte load holds them in its first 24 bytes; the dword permute
// gives each 128-bit lane 4 pixels at its start, and the in-lane byte shuffle spreads each
// pixel's three bytes over a word (reversed for red-first input) with a zero byte on top. A
// load takes 8 bytes past its 8 pixels, so the steps stop while at least 11 pixels remain
// and the row is never read past its end. Returns how many pixels it did.
__attribute__((target("avx2"))) static uint32_t
pixel_row_widen_avx2(uint32_t* out, const uint8_t* in, uint32_t width, bool reverse) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i order =
        reverse ? _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, //
                                   2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                : _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                   0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    uint32_t x = 0;
    for (; x + 11 <= width; x += 8, in += 24) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i words = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, lanes), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), words);
    }
    return x;
}

static const bool use_avx2 = cpu_has_avx2(); // decided once, before main

void pixel_row_from_bgr(uint32_t* out, const uint8_t* in, uint32_t width) {
    const uint32_t done = use_avx2 ? pixel_row_widen_avx2(out, in, width, false) : 0;
    pixel_row_from_bgr_plain(out + done, in + 3 * done, width - done);
}

void pixel_row_from_rgb(uint32_t* out, const uint8_t* in, uint32_t width) {
    const uint32_t done = use_avx2 ? pixel_row_widen_avx2(out, in, width, true) : 0;
    pixel_row_from_rgb_plain(out + done, in + 3 * done, width - done);
}
#else
void pixel_row_from_bgr(uint32_t* out, const uint8_t* in, uint32_t width) {
    pixel_row_from_bgr_plain(out, in, width);
}

void pixel_row_from_rgb(uint32_t* out, const uint8_t* in, uint32_t width) {
    pixel_row_from_rgb_plain(out, in, width);
}
#endif
