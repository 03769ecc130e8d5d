// Large blocks in the browser: one WebAssembly heap that only grows, without pages the program
// can advise or give back. Blocks keep the huge-page alignment that callers rely on.
#include "platform/large_buffer.h"

#include <cstdlib>

void* large_block_alloc(size_t size) {
    void* block = nullptr;
    if (posix_memalign(&block, HUGE_PAGE, size) != 0)
        return nullptr;
    return block;
}

void large_region_advise_huge(void*, size_t) {
    // No huge pages: advice that nothing can follow.
}

void large_region_discard(void*, size_t) {
    // A WebAssembly heap never shrinks; the pages stay as they are, which the contract allows.
}
