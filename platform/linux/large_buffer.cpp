// Large blocks on Linux: aligned allocations advised onto transparent huge pages.
#include "platform/large_buffer.h"
#include "platform/large_buffer_pages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

// Allocates blocks and passes madvise just the whole pages within a range, skipping the call when
// there are none.
constexpr uintptr_t SMALL_PAGE = 4096;

void* large_block_alloc(size_t size) {
    void* block = nullptr;
    if (posix_memalign(&block, HUGE_PAGE, size) != 0)
        return nullptr;
    // The block begins on a huge page, so just a tail under 2 MiB goes unadvised: of 5 MiB, 4 are
    // advised.
    large_region_advise_huge(block, size);
    return block;
}

void large_region_advise_huge(void* start, size_t size) {
    uintptr_t first = 0;
    size_t length = 0;
    large_whole_pages(start, size, HUGE_PAGE, &first, &length);
    if (length)
        madvise(reinterpret_cast<void*>(first), length, MADV_HUGEPAGE); // advice only
}

void large_region_discard(void* start, size_t size) {
    uintptr_t first = 0;
    size_t length = 0;
    // Rounding inward spares neighbouring data that shares the first or last page, since
    // MADV_DONTNEED drops whole pages.
    large_whole_pages(start, size, SMALL_PAGE, &first, &length);
    if (length)
        madvise(reinterpret_cast<void*>(first), length, MADV_DONTNEED);
}
