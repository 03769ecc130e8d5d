// Checks inside the fuzz entry points. A broken one says which and where, then aborts: libFuzzer
// keeps the input as a crash, and a test replaying the input fails with the same message.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzz_check_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? static_cast<void>(0) : fuzz_check_failed(#condition, __FILE__, __LINE__))

// Reads the byte so that a sanitizer sees whether it lies inside its block.
inline void fuzz_touch(const volatile unsigned char* byte) {
    (void)*byte;
}
