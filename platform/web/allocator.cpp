// The allocator in the browser: emscripten's dlmalloc in one heap that only grows keeps freed
// blocks for the next allocation already, and there are no huge pages to put it on.
#include "platform/allocator.h"

void allocator_reuse_freed_blocks() {}
