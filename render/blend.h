// Row routines that draw a run of 32-bit pixels: plain copy, alpha-over blend and
// intensity blend, defined to the bit by their scalar reference versions. The vector
// versions give the same bytes; the dispatching entry points pick the best the processor has.
#pragma once

#include <cstdint>

// count >= 1 in every routine; destination and source do not overlap.
void copy_row(uint32_t* destination, const uint32_t* source, int count);
void blend_row(uint32_t* destination, const uint32_t* source, int count);
// k4 holds the intensity byte k in each of its four bytes.
void blend_row_intensity(uint32_t* destination, const uint32_t* source, int count, uint32_t k4);

// The scalar references, written as the formulas read.
void blend_row_scalar(uint32_t* destination, const uint32_t* source, int count);
void blend_row_intensity_scalar(uint32_t* destination, const uint32_t* source, int count,
                                uint32_t k4);
// The vector versions, callable directly for tests and benchmarks. The AVX2 ones may only
// be called when blend_has_avx2() is true. The WebAssembly SIMD ones are the scalar ones
// unless blend_has_wasm_simd() (a WebAssembly build with SIMD).
void blend_row_sse2(uint32_t* destination, const uint32_t* source, int count);
void blend_row_intensity_sse2(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4);
void blend_row_avx2(uint32_t* destination, const uint32_t* source, int count);
void blend_row_intensity_avx2(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4);
bool blend_has_avx2();
void blend_row_wasm(uint32_t* destination, const uint32_t* source, int count);
void blend_row_intensity_wasm(uint32_t* destination, const uint32_t* source, int count,
                              uint32_t k4);
bool blend_has_wasm_simd();

// The intensity byte of a draw: floor(intensity x 255 + 0.5) clamped to 0..255.
int blend_intensity_byte(double intensity);
