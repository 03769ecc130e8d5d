// The allocator on Windows: the C runtime's malloc over the process heap offers no setting for
// where large blocks come from, so they stay as the system places them.
#include "platform/allocator.h"

void allocator_reuse_freed_blocks() {}
