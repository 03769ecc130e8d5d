// Checks inside the fuzz entry points. A broken one says which and where, then aborts: libFuzzer
// keeps the input as a crash, and a test replaying the input fails with the same message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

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

// Makes a fresh folder of this process's own under the system's temporary folder, named after
// tag, and arranges for it to go with everything in it when the process ends. Aborts when no
// folder can be made.
inline std::string fuzz_temp_folder(const char* tag) {
    static std::filesystem::path made;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / ("tarnholm-fuzz-" + std::string(tag) + "-" + std::to_string(seed()));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) {
            made = folder;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(made, ignored);
            });
            return folder.string();
        }
    }
    std::abort();
}
