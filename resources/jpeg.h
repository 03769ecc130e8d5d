// JPEG decoder through libjpeg (version-62 interface), reading from memory.
#pragma once

#include "resources/raw_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct MemoryStream {
    const uint8_t* data; // not owned
    uint32_t size;
    uint32_t position;
};

// Copies up to count bytes from the stream's position and advances it; returns the number
// copied, 0 at the end of the data.
uint32_t memory_read(uint8_t* destination, uint32_t count, MemoryStream* stream);

struct jpeg_decompress_struct;
// Makes the decompression object read the stream, 4096 bytes a refill. The source record and
// its buffer come from the object's permanent pool; an existing one of ours is reused.
void jpeg_memory_src(jpeg_decompress_struct* cinfo, MemoryStream* stream);

// Four-component scanline samples C, M, Y, K into words 0x00RRGGBB, each channel its ink's
// share of white times black's: (255 - C) x (255 - K) / 255 rounded to the nearest integer,
// likewise green from M and blue from Y. adobe_inverted: the samples are stored as 255 - ink,
// the convention of files with an Adobe marker. Reads exactly width x 4 bytes.
void jpeg_row_from_cmyk(uint32_t* out, const uint8_t* in, uint32_t width, bool adobe_inverted);

// Decodes JPEG bytes already in memory into pixels 0x00RRGGBB (grey expanded to three equal
// channels, CMYK and YCCK converted by jpeg_row_from_cmyk, inverted when the file has an Adobe
// marker); null on a fatal decoding error and for pictures whose pixels would exceed
// RawImage::MAX_BYTES.
std::unique_ptr<RawImage> jpeg_decode(const uint8_t* bytes, size_t length);
