#include "tools/file_bytes/file_bytes.h"

#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Opens the file that will hold the bytes, and names it in *written: the path itself, or the
// temporary file beside it that replaces it.
FILE* open_for(const char* path, FileWrite how, std::string* written) {
    *written = path;
    switch (how) {
    case FileWrite::Overwrite:
        return std::fopen(path, "wb");
    case FileWrite::CreateNew:
        return file_create_new(path);
    case FileWrite::Replace:
        return file_create_temp_beside(path, written);
    }
    return nullptr;
}

// Closes file and, on any failure, removes what it wrote; errno is the first failure's.
bool finish(FILE* file, bool ok, const std::string& written, const char* path, FileWrite how) {
    int saved = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && how == FileWrite::Replace && !file_replace(written.c_str(), path)) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        std::remove(written.c_str());
        errno = saved;
    }
    return ok;
}

} // namespace

bool file_read_bytes(const char* path, std::vector<uint8_t>* bytes) {
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    const bool ok = !std::ferror(in);
    const int saved = errno;
    std::fclose(in);
    errno = saved;
    return ok;
}

bool file_write_bytes(const char* path, const void* bytes, size_t size, FileWrite how) {
    std::string written;
    FILE* file = open_for(path, how, &written);
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0;
    return finish(file, ok, written, path, how);
}
