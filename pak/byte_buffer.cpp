#include "pak/byte_buffer.h"

#include <sys/mman.h>

// Blocks this large are placed on huge-page boundaries: filling one then costs a fault per
// 2 MiB instead of one per 4 KiB, which dominates reading a large entry otherwise.
constexpr size_t HUGE_PAGE = size_t{1} << 21;
constexpr size_t HUGE_BLOCK_MIN = 2 * HUGE_PAGE;

ByteBuffer byte_buffer_alloc(size_t size) {
    if (size < HUGE_BLOCK_MIN)
        return ByteBuffer(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
    void* block = nullptr;
    if (posix_memalign(&block, HUGE_PAGE, size) != 0)
        return nullptr;
    madvise(block, size & ~(HUGE_PAGE - 1), MADV_HUGEPAGE); // advice only; failure is harmless
    return ByteBuffer(static_cast<uint8_t*>(block));
}
