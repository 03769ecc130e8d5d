// Large blocks of memory and how the system backs them with pages: where huge pages exist, a
// block filled once costs a page fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>

// The huge-page size blocks and regions are aligned to (2 MiB on x86-64).
constexpr size_t HUGE_PAGE = size_t{1} << 21;

// The alignment for a static object that should begin on a huge page: HUGE_PAGE, except in
// Windows executables, whose sections align to 8 KiB at most and which get no huge pages
// anyway; there a small page.
#if defined(_WIN32)
constexpr size_t STATIC_HUGE_PAGE_ALIGN = 4096;
#else
constexpr size_t STATIC_HUGE_PAGE_ALIGN = HUGE_PAGE;
#endif

// A block of size bytes (size > 0); null when it cannot be allocated. Released with std::free.
// On Linux it is aligned to HUGE_PAGE and backed by huge pages where the system offers them;
// on Windows, which gives large pages only to privileged processes and never to blocks that
// std::free can release, it is an ordinary heap block.
void* large_block_alloc(size_t size);
// Asks the system to back the whole huge pages inside [start, start + size) with huge pages.
// Advice only: nothing changes for the program, and a system without huge pages ignores it.
void large_region_advise_huge(void* start, size_t size);
// Gives the memory of the whole 4 KiB pages inside [start, start + size) back to the system
// where it can take it. The contents afterwards are undefined (zeros, or what was there).
void large_region_discard(void* start, size_t size);
