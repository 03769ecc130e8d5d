// Large blocks on Linux: aligned allocations advised onto transparent huge pages.
#include "platform/large_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

constexpr uintptr_t SMALL_PAGE = 4096;

void* large_block_alloc(size_t size) {
    void* block = nullptr;
    if (posix_memalign(&block, HUGE_PAGE, size) != 0)
        return nullptr;
    large_region_advise_huge(block, size);
    return block;
}

// The whole pages of page_size inside [start, start + size), as a start and a length.
static void whole_pages(void* start, size_t size, uintptr_t page_size, uintptr_t* first,
                        size_t* length) {
    const auto begin = reinterpret_cast<uintptr_t>(start);
    *first = (begin + page_size - 1) & ~(page_size - 1);
    const uintptr_t end = (begin + size) & ~(page_size - 1);
    *length = end > *first ? end - *first : 0;
}

void large_region_advise_huge(void* start, size_t size) {
    uintptr_t first = 0;
    size_t length = 0;
    whole_pages(start, size, HUGE_PAGE, &first, &length);
    if (length)
        madvise(reinterpret_cast<void*>(first), length, MADV_HUGEPAGE); // advice only
}

void large_region_discard(void* start, size_t size) {
    uintptr_t first = 0;
    size_t length = 0;
    whole_pages(start, size, SMALL_PAGE, &first, &length);
    if (length)
        madvise(reinterpret_cast<void*>(first), length, MADV_DONTNEED);
}
