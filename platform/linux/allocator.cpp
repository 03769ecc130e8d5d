// The allocator on Linux: glibc's malloc, tuned through mallopt, with its heap grown by sbrk.
#include "platform/allocator.h"

#include "platform/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int MMAP_THRESHOLD = 32 << 20; // the largest glibc accepts
constexpr int HEAP_RESERVE = 64 << 20;   // the heap the viewer needs, and some
// The part of the reserve on huge pages: what start-up fills with the surfaces that stay
// (background, report pages, the music, instructions and credits pages, the working surfaces
// and the console: about 31 MiB, the same for every report). Above it the gallery's pictures
// come and go in sizes of their own, and 4 KiB pages waste less around them.
constexpr size_t HUGE_PAGE_PART = size_t{32} << 20;
constexpr int DEFAULT_TOP_PAD = 128 << 10;

void* heap_head = nullptr; // holds the heap's part below the first advised huge page

uintptr_t align_up(uintptr_t address) {
    return (address + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
}

// Makes the heap's next blocks begin at start: one block that is never freed takes the
// memory from the top of the heap (where probe was carved) up to start, and so keeps the
// pages below the advised part, some of them touched already, out of use. Undone when the
// allocator does not place blocks as glibc does.
void skip_to(uintptr_t probe, uintptr_t start) {
    if (probe > start || (start - probe) % 16 != 0 || start - probe < 64)
        return;
    // A chunk carries 8 bytes of size besides what was asked, rounded up to 16: asking for
    // the distance less 8 makes the next chunk's memory begin exactly at start.
    heap_head = std::malloc(start - probe - 8);
    void* volatile next = std::malloc(HUGE_PAGE);
    const bool placed = next == reinterpret_cast<void*>(start);
    std::free(next);
    if (heap_head != reinterpret_cast<void*>(probe) || !placed) {
        std::free(heap_head);
        heap_head = nullptr;
    }
}

// Grows the heap by the reserve at once (address space only: pages become memory when first
// touched) and advises its first part onto huge pages, so that filling a surface there costs
// one fault per 2 MiB instead of 512. A huge page is only made for a 2 MiB span that nothing
// has touched yet, so the advised part begins past every byte the growing has written.
void reserve_huge_page_heap() {
    // Just larger than the free top of the heap, so that the heap must grow to hold it, and
    // small, so that the bytes its growing writes lie low.
    const size_t probe_size = mallinfo2().keepcost + (size_t{64} << 10);
    mallopt(M_TOP_PAD, HEAP_RESERVE);
    auto* before = static_cast<char*>(sbrk(0));
    // Volatile, or the compiler drops an allocation that nothing uses.
    void* volatile block = std::malloc(probe_size);
    const auto probe = reinterpret_cast<uintptr_t>(static_cast<void*>(block));
    std::free(block);
    auto* after = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, DEFAULT_TOP_PAD);
    const uintptr_t start =
        align_up(std::max(reinterpret_cast<uintptr_t>(before), probe + probe_size + 64));
    const uintptr_t end = reinterpret_cast<uintptr_t>(after) & ~(HUGE_PAGE - 1);
    if (!probe || before == reinterpret_cast<char*>(-1) || after == before || end <= start)
        return;
    const size_t advised = std::min<size_t>(end - start, HUGE_PAGE_PART);
    large_region_advise_huge(reinterpret_cast<void*>(start), advised);
    skip_to(probe, start);
}

} // namespace

void allocator_reuse_freed_blocks() {
    // Blocks below the threshold come from the heap, and free space at its top is never
    // handed back. Setting the threshold also ends glibc's own adjustment of it, which
    // follows the size of the last freed block and so trails the changing picture sizes.
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
    mallopt(M_TRIM_THRESHOLD, 2 * HEAP_RESERVE);
    reserve_huge_page_heap();
}
