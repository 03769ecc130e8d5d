// The whole pages inside a region, for the large-buffer layers of every system.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole pages of page_size (a power of two) inside [start, start + size): the first one's
// address in *first and their length in bytes in *length (0 when there is none).
inline void large_whole_pages(void* start, size_t size, uintptr_t page_size, uintptr_t* first,
                              size_t* length) {
    const auto begin = reinterpret_cast<uintptr_t>(start);
    *first = (begin + page_size - 1) & ~(page_size - 1);
    const uintptr_t end = (begin + size) & ~(page_size - 1);
    *length = end > *first ? end - *first : 0;
}
