// Decoder of uncompressed 24- and 32-bit Targa images, bottom row first.
#pragma once

#include "resources/raw_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Decodes Targa bytes; null when too short for its header and rows, or another depth.
std::unique_ptr<RawImage> targa_decode(const uint8_t* bytes, size_t length);
