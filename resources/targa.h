// Decoder of uncompressed 24- and 32-bit Targa images, bottom row first.
#pragma once

#include "resources/raw_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Fetches the named resource and decodes it; null when missing, too short or another depth.
std::unique_ptr<RawImage> LoadTarga(const char* name);
// Decodes Targa bytes already in memory; null on any fault.
std::unique_ptr<RawImage> targa_decode(const uint8_t* bytes, size_t length);
