// The tests' system helpers on Windows: folders under GetTempPathA's folder made with
// CreateDirectoryA (which refuses a name that exists), and the C runtime's environment.
#include "tests/support/test_support.h"

#include <cstdlib>
#include <stdexcept>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::string make_temp_folder() {
    char base[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("no temporary folder");
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const unsigned tag = (GetCurrentProcessId() << 12) ^ (GetTickCount() * 31u) ^ ++counter;
        const std::string path = std::string(base) + "tarnholm-test-" + std::to_string(tag);
        if (CreateDirectoryA(path.c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

void set_env(const char* name, const char* value) {
    // _putenv_s with an empty value removes the variable.
    _putenv_s(name, value ? value : "");
}

int run_as_nobody(int (*)(void*), void*) {
    return -1;
}

int run_limited(ChildLimit, uint64_t, int (*)(void*), void*) {
    return -1;
}
