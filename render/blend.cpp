// The row routines' entry points: the best vector version this processor has, chosen once
// at start-up (in WebAssembly, its SIMD version, chosen when built); the intensity byte of a
// draw.
#include "render/blend.h"

#include "platform/cpu_features.h"

#include <cmath>
#include <cstring>

// Whether blend_avx2.cpp was compiled with AVX2 enabled (it is on x86).
bool blend_avx2_built();

bool blend_has_avx2() {
    return blend_avx2_built() && cpu_has_avx2();
}

namespace {

const bool use_avx2 = blend_has_avx2(); // decided once, before main

} // namespace

void copy_row(uint32_t* destination, const uint32_t* source, int count) {
    std::memcpy(destination, source, static_cast<size_t>(count) * sizeof(uint32_t));
}

void blend_row(uint32_t* destination, const uint32_t* source, int count) {
#if defined(__wasm_simd128__)
    blend_row_wasm(destination, source, count);
#elif defined(__SSE2__)
    if (use_avx2)
        blend_row_avx2(destination, source, count);
    else
        blend_row_sse2(destination, source, count);
#else
    blend_row_scalar(destination, source, count);
#endif
}

void blend_row_intensity(uint32_t* destination, const uint32_t* source, int count, uint32_t k4) {
#if defined(__wasm_simd128__)
    blend_row_intensity_wasm(destination, source, count, k4);
#elif defined(__SSE2__)
    if (use_avx2)
        blend_row_intensity_avx2(destination, source, count, k4);
    else
        blend_row_intensity_sse2(destination, source, count, k4);
#else
    blend_row_intensity_scalar(destination, source, count, k4);
#endif
}

int blend_intensity_byte(double intensity) {
    const double k = std::floor(intensity * 255.0 + 0.5);
    if (!(k > 0.0)) // also a NaN intensity
        return 0;
    if (k > 255.0)
        return 255;
    return static_cast<int>(k);
}
