// Decoder of the archive's own LZW entry stream ("ZELT", announced size, 9-12 bit codes).
#pragma once

#include "pak/byte_buffer.h"

#include <cstdint>

constexpr int LZW_CLEAR = 256;
constexpr int LZW_END = 257;
constexpr int LZW_FIRST_FREE = 258;
constexpr int LZW_MAX_CODES = 4096;      // codes 0-4095
constexpr uint32_t LZW_MAX_ENTRY = 1024; // bytes in one dictionary entry
constexpr uint32_t LZW_HEAD_SIZE = 8;    // "ZELT" and the announced size
constexpr char LZW_MAGIC[4] = {'Z', 'E', 'L', 'T'};

// Decodes stream into a new buffer of the announced size, which is written to
// *announced_size once the magic has matched. Null when the magic is wrong or the stream
// breaks the format's limits, with the reason in *why when given. Bytes that the stream
// does not reach before its end code are zero. Not reentrant: the decoder's state is static.
ByteBuffer lzw_unpack(const uint8_t* stream, uint32_t stream_length, uint32_t* announced_size,
                      const char** why = nullptr);

// The most bytes a stream of stream_length bytes could decode to (every code 9 bits wide,
// every one emitting a full entry); a larger size cannot be genuine.
uint64_t lzw_max_unpacked_size(uint32_t stream_length);

// Hands the dictionary's memory back to the system; the next decode takes it afresh. For
// the end of start-up, after which the viewer reads few LZW entries: the dictionary's 4 MiB
// would otherwise stay resident for the whole run.
void lzw_release_dictionary();
