// Small helpers shared by the tests: temporary folders, whole-file reads and writes, the
// environment, the headless SDL drivers, files the program under test may not read, and
// programs run as children. The system-specific ones live in support/posix/test_system.cpp
// and support/windows/test_system.cpp. Paths are UTF-8 text, as the programs hold them.
#pragma once

#include <cstdint>
#include <cstdio>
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

// The system's null device: a file name that is no regular file (/dev/null, NUL).
const char* null_device_path();
// A stream on the null device, which takes whatever is written to it and keeps nothing, for
// output a test does not read. The caller closes it.
std::FILE* open_null_stream();

// Points SDL at its dummy video and audio drivers, so nothing needs a display or sound card.
void use_headless_sdl();

// Makes a fresh, empty folder under the system's temporary folder and returns its path;
// throws std::runtime_error when it cannot.
std::string make_temp_folder();
// Sets an environment variable of this process; a null value removes it.
void set_env(const char* name, const char* value);

// A file or folder barred to the program under test while the object lives, the system's
// way: on POSIX its mode becomes posix_mode (and is set back after), which binds every user
// but root, so the program must run through run_barred; on Windows it is held open and shared
// with no one, which bars every process, this one too, from opening, listing or entering it
// (posix_mode is not used).
class Barred {
public:
    Barred(const std::string& path, unsigned posix_mode);
    ~Barred();
    Barred(const Barred&) = delete;
    Barred& operator=(const Barred&) = delete;

private:
    std::string path_;
    unsigned old_mode_ = 0;
    void* handle_ = nullptr;
};

// A file that may be read but not written while the object lives: mode 0444 on POSIX (root
// still writes it: see run_barred), the read-only attribute on Windows.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    std::string path_;
};

// Makes a named pipe at path; false where folders hold none (Windows keeps its pipes in a
// namespace of their own).
bool make_named_pipe(const std::string& path);

// Runs fn where what Barred and ReadOnlyFile bar is barred: on POSIX in a child process
// as the unprivileged user nobody, on Windows in this process. Returns fn's result, or -1
// when it cannot be run so (no user nobody, privileges that cannot be dropped): the caller
// then skips.
int run_barred(int (*fn)(void*), void* context);

// Watches a folder for the files opened in it, from when the object is made on: names() gives
// them one per open, in order. Linux tells through inotify; Windows tells no program which
// files another handle opens, so there watching() is false.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool watching() const { return fd_ >= 0; }
    // The names opened since the last call (the folder itself not among them).
    std::vector<std::string> names();

private:
    int fd_ = -1;
};

// A stream whose text a test reads back: a file of a fresh temporary folder, removed with it.
class CapturedStream {
public:
    CapturedStream();
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    std::FILE* stream() const { return file_; }
    // Everything written so far.
    std::string text() const;

private:
    TempDir folder_;
    std::FILE* file_;
};

// Text a program wrote, with its line ends as "\n" alone: the Windows C runtime ends every
// line of a text stream with "\r\n", as programs there do.
std::string unix_lines(const std::string& text);

// What run_program saw of a program it ran.
struct ProgramRun {
    int status;      // its exit status; -1 when it could not start or did not end by itself
    std::string out; // what it wrote to standard output
    std::string err; // what it wrote to standard error
};
// Runs program (a path) with args in folder cwd, standard input empty and this process's
// environment, and waits for it to end. Arguments reach it exactly as given, spaces, quotes
// and UTF-8 included.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd);

// What run_limited bounds in its child process.
enum class ChildLimit {
    FileSize, // the size any file may grow to: a longer write fails with EFBIG
    DataSize, // the heap and every private writable mapping together
};
// Runs fn in a child process with the limit set to bytes; returns the child's exit status, or
// -1 when the system sets no such limits (Windows: then the caller skips).
int run_limited(ChildLimit limit, uint64_t bytes, int (*fn)(void*), void* context);
