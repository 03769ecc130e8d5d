// Large blocks of memory and how the system backs them with pages: where huge pages exist, a
// block filled once costs a page fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>

// The huge-page size blocks and regions are aligned to (2 MiB on x86-64).
constexpr size_t HUGE_PAGE = size_t{1} << 21;

// A block of size bytes (size > 0) aligned to HUGE_PAGE and backed by huge pages where the
// system offers them; null when it cannot be allocated. Released with std::free.
void* large_block_alloc(size_t size);
// Asks the system to back the whole huge pages inside [start, start + size) with huge pages.
// Advice only: nothing changes for the program, and a system without huge pages ignores it.
void large_region_advise_huge(void* start, size_t size);
// Gives the memory of the whole 4 KiB pages inside [start, start + size) back to the system
// where it can take it. The contents afterwards are undefined (zeros, or what was there).
void large_region_discard(void* start, size_t size);
