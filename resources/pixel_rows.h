// Widening rows of 3-byte pixels into pixel words with a zero fourth byte, as the decoders
// store them: a plain version that is the reference, and a vector one chosen at run time.
#pragma once

#include <cstdint>

// Bytes blue, green, red (Targa order) into pixels whose bytes are blue, green, red, 0.
// Reads exactly width x 3 bytes and writes exactly width words.
void pixel_row_from_bgr(uint32_t* out, const uint8_t* in, uint32_t width);
void pixel_row_from_bgr_plain(uint32_t* out, const uint8_t* in, uint32_t width);

// Bytes red, green, blue (libjpeg's order) into words red x 65536 + green x 256 + blue.
// Reads exactly width x 3 bytes and writes exactly width words.
void pixel_row_from_rgb(uint32_t* out, const uint8_t* in, uint32_t width);
void pixel_row_from_rgb_plain(uint32_t* out, const uint8_t* in, uint32_t width);
