// An encoder for PNG, the lossless format report folders may hold their pictures in.
#pragma once

#include <cstdint>
#include <vector>

// An 8-bit RGB PNG of width x height pixels given as words 0x00RRGGBB, top row first; empty
// when it cannot be encoded.
std::vector<uint8_t> png_encode(int width, int height, const uint32_t* pixels);
