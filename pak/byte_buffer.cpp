#include "pak/byte_buffer.h"

#include "platform/large_buffer.h"

// Blocks this large go on huge pages: filling one then costs a fault per 2 MiB instead of one
// per 4 KiB, which dominates reading a large entry otherwise.
constexpr size_t HUGE_BLOCK_MIN = 2 * HUGE_PAGE;

ByteBuffer byte_buffer_alloc(size_t size) {
    if (size < HUGE_BLOCK_MIN)
        return ByteBuffer(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
    return ByteBuffer(static_cast<uint8_t*>(large_block_alloc(size)));
}
