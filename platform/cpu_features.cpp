// Processor features through GCC's and Clang's x86 built-ins; other families have none of
// them.
#include "platform/cpu_features.h"

bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // may run from a static initialiser, before the runtime's own
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
