// The one allocator for resource bytes: archive reads, loose files and decoders all hand
// out blocks of this type, so a caller releases them the same way wherever they came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct ByteBufferFree {
    void operator()(uint8_t* p) const { std::free(p); }
};
using ByteBuffer = std::unique_ptr<uint8_t[], ByteBufferFree>;

// A block of size bytes, contents undefined; null when it cannot be allocated. A size of 0
// still gives a valid, non-null block. Released with std::free, like every ByteBuffer.
ByteBuffer byte_buffer_alloc(size_t size);
