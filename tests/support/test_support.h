// Small helpers shared by the tests: temporary folders, whole-file reads and writes, the
// environment, and the headless SDL drivers. The system-specific ones live in
// support/posix/test_system.cpp and support/windows/test_system.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder (/tmp), removed with everything in it
// when the object goes away.
// With enter set, the process works inside it until then.
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
    std::string previous_cwd_;
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void write_file(const std::string& path, const std::string& text);
std::vector<uint8_t> read_file(const std::string& path);
bool file_exists(const std::string& path);

// Points SDL at its dummy video and audio drivers, so nothing needs a display or sound card.
void use_headless_sdl();

// Makes a fresh, empty folder under the system's temporary folder and returns its path;
// throws std::runtime_error when it cannot.
std::string make_temp_folder();
// Sets an environment variable of this process; a null value removes it.
void set_env(const char* name, const char* value);

// Runs fn in a child process as the unprivileged user nobody; returns the child's exit
// status, or -1 when privileges cannot be dropped (then the caller skips). Windows has no
// such user: there it is always -1.
int run_as_nobody(int (*fn)(void*), void* context);

// What run_limited bounds in its child process.
enum class ChildLimit {
    FileSize, // the size any file may grow to: a longer write fails with EFBIG
    DataSize, // the heap and every private writable mapping together
};
// Runs fn in a child process with the limit set to bytes; returns the child's exit status, or
// -1 when the system sets no such limits (Windows: then the caller skips).
int run_limited(ChildLimit limit, uint64_t bytes, int (*fn)(void*), void* context);
