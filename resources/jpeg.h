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

// Copies up to count bytes from the stream's position; returns the number copied.
uint32_t memory_read(uint8_t* destination, uint32_t count, MemoryStream* stream);

// Fetches the named resource and decodes it; null when missing or undecodable.
std::unique_ptr<RawImage> LoadJpeg(const char* name);
// Decodes JPEG bytes already in memory; null on any fatal decoding error.
std::unique_ptr<RawImage> jpeg_decode(const uint8_t* bytes, size_t length);
