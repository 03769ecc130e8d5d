// Large blocks on Windows: ordinary heap blocks, since large pages need the lock-memory
// privilege and memory of their own that std::free could not release. The advice to use huge
// pages is dropped; discarding resets the whole pages, which the system may then reclaim
// without writing them anywhere.
#include "platform/large_buffer.h"
#include "platform/large_buffer_pages.h"

#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

constexpr uintptr_t SMALL_PAGE = 4096;

void* large_block_alloc(size_t size) {
    return std::malloc(size);
}

void large_region_advise_huge(void*, size_t) {}

void large_region_discard(void* start, size_t size) {
    uintptr_t first = 0;
    size_t length = 0;
    large_whole_pages(start, size, SMALL_PAGE, &first, &length);
    if (length)
        VirtualAlloc(reinterpret_cast<void*>(first), length, MEM_RESET, PAGE_READWRITE);
}
