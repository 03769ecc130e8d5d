// Decoder of the archive's own LZW entry stream ("ZELT", announced size, 9-12 bit codes).
#pragma once

#include "pak/byte_buffer.h"

#include <cstdint>

constexpr int LZW_CLEAR = 256;
constexpr int LZW_END = 257;
constexpr int LZW_FIRST_FREE = 258;

// Decodes stream into a new buffer of the announced size, which is written to
// *announced_size once the magic has matched. Null when the magic is wrong or the stream
// breaks the format's limits. Not reentrant: the decoder's state is static.
ByteBuffer lzw_unpack(const uint8_t* stream, uint32_t stream_length, uint32_t* announced_size);
