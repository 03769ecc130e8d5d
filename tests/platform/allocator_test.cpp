// The allocator's handling of blocks the size of decoded pictures.
#include "platform/allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {

constexpr size_t PICTURE_BYTES = 800 * 600 * 4;

// A block of a picture's size comes from the heap, and once freed it serves the next block
// of that size: the second decode writes into pages the first one already touched.
TEST(Allocator, PictureSizedBlocksAreReusedFromTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer allocates with its own allocator, not the C library's";
#endif
    allocator_reuse_freed_blocks();
    const size_t mapped_before = mallinfo2().hblks;
    void* first = std::malloc(PICTURE_BYTES);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mapped_before) << "the block was mapped on its own";
    std::memset(first, 1, PICTURE_BYTES);
    std::free(first);
    void* second = std::malloc(PICTURE_BYTES);
    EXPECT_EQ(second, first);
    std::free(second);
}

} // namespace
