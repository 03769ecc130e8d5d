/*
 * Gives tests scratch folders, whole-file reads and writes, and a capturable output stream. Paths
 * pass through utf8_path before they reach the standard library's file calls. CapturedStream
 * builds on the rest: it keeps its file in a TempDir and reads it back through read_file.
 */
#include "tests/support/test_support.h"

#include "platform/utf8_path.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir(bool enter) {
    path_ = make_temp_folder();
    if (enter) {
        previous_cwd_ = utf8_name(std::filesystem::current_path());
        std::filesystem::current_path(utf8_path(path_));
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Leaves the folder before removing it, since Windows refuses to delete a process's current
    // directory. The error_code overloads keep filesystem errors from throwing out of the
    // destructor.
    if (!previous_cwd_.empty())
        std::filesystem::current_path(utf8_path(previous_cwd_), ec);
    std::filesystem::remove_all(utf8_path(path_), ec);
}

std::string TempDir::file(const std::string& name) const {
    return path_ + "/" + name;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(utf8_path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here too, because the stream then stays in its failed state.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string& path, const std::string& text) {
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened reads as empty, with no exception.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(utf8_path(path));
}

CapturedStream::CapturedStream() : file_(std::fopen(folder_.file("captured").c_str(), "w+b")) {
    if (!file_)
        throw std::runtime_error("cannot make a stream to capture");
}

// Runs before folder_ is destroyed, so the file is closed by the time its folder is removed.
CapturedStream::~CapturedStream() {
    std::fclose(file_);
}

std::string CapturedStream::text() const {
    // The read goes through a second handle, which sees only what has left the stdio buffer.
    std::fflush(file_);
    const std::vector<uint8_t> bytes = read_file(folder_.file("captured"));
    return std::string(bytes.begin(), bytes.end());
}

std::string unix_lines(const std::string& text) {
    std::string out;
    // Drops a "\r" only directly before "\n": "a\r\r\n" becomes "a\r\n", and a lone or final "\r"
    // stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n')
            out += text[i];
    return out;
}

std::FILE* open_null_stream() {
    return std::fopen(null_device_path(), "w");
}

void use_headless_sdl() {
    set_env("SDL_VIDEODRIVER", "dummy");
    set_env("SDL_AUDIODRIVER", "dummy");
    // Without a graphics card SDL's software renderer is the only one; on Windows SDL would
    // still try Direct3D, which Wine offers even behind the dummy driver.
    set_env("SDL_RENDER_DRIVER", "software");
}
