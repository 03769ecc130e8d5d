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

// Decodes JPEG bytes already in memory into pixels 0x00RRGGBB (grey expanded to three equal
// channels); null on a fatal decoding error, for CMYK/YCCK pictures and for pictures whose
// pixels would exceed RawImage::MAX_BYTES.
std::unique_ptr<RawImage> jpeg_decode(const uint8_t* bytes, size_t length);
