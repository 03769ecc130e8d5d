// Small helpers shared by the tests: temporary folders, whole-file reads and writes, and the
// headless SDL drivers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under /tmp, removed with everything in it when the object goes away.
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

// Runs fn in a child process as the unprivileged user nobody; returns the child's exit
// status, or -1 when privileges cannot be dropped (then the caller skips).
int run_as_nobody(int (*fn)(void*), void* context);
