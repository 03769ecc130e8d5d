#include "tools/file_bytes/file_bytes.h"

#include "platform/file_io.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Sets errno to error and, when asked, *why to the step and the system's reason; false.
bool failed(int error, const char* step, std::string* why) {
    if (why)
        *why = std::string(step) + " (" + std::strerror(error) + ")";
    errno = error;
    return false;
}

// The file a write to path lands on: path itself, or the file its link names, and so on
// through links of links. The file need not exist. False with errno set (ELOOP when the links
// go round).
bool link_destination(const char* path, std::string* destination) {
    constexpr int MAX_HOPS = 40; // as many as the system itself follows
    fs::path at = utf8_path(path);
    for (int hop = 0; hop < MAX_HOPS; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(at, error)) {
            *destination = utf8_name(at);
            return true;
        }
        const fs::path target = fs::read_symlink(at, error);
        if (error) {
            errno = error.value();
            return false;
        }
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    errno = ELOOP;
    return false;
}

// Where Replace writes: the link's destination, when it is a regular file or nothing yet.
bool replace_destination(const char* path, std::string* destination, std::string* why) {
    if (!link_destination(path, destination))
        return failed(errno, "cannot follow its link", why);
    std::error_code error;
    const fs::file_status status = fs::status(utf8_path(*destination), error);
    if (status.type() == fs::file_type::directory)
        return failed(EISDIR, "cannot replace a folder", why);
    if (fs::exists(status) && status.type() != fs::file_type::regular)
        return failed(EINVAL, "cannot replace what is not a regular file", why);
    return true;
}

// Opens the file that will hold the bytes, and names it in *written: the path itself, or the
// temporary file beside the destination that replaces it.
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

// Writes the bytes and closes the file, each step's failure with its own errno.
bool write_and_close(FILE* file, const void* bytes, size_t size, FileWrite how, std::string* why) {
    errno = 0;
    bool ok = std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0;
    int error = errno != 0 ? errno : EIO;
    const char* step = "cannot write it";
    if (ok && how == FileWrite::Replace && !file_sync(file)) {
        ok = false;
        error = errno;
        step = "cannot write it to the disk";
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok || failed(error, step, why);
}

// Appends the stream's bytes, at most limit of them; 0, or the errno of the failure (EFBIG
// past the limit).
int read_at_most(FILE* in, size_t limit, std::vector<uint8_t>* bytes) {
    errno = 0;
    const int64_t size = file_size(in);
    if (size < 0 || !file_seek(in, 0))
        return errno != 0 ? errno : EIO;
    if (static_cast<uint64_t>(size) > limit)
        return EFBIG;
    const size_t start = bytes->size();
    bytes->resize(start + static_cast<size_t>(size));
    bytes->resize(start + std::fread(bytes->data() + start, 1, static_cast<size_t>(size), in));
    // A file that grew after it was measured is read on, up to the limit.
    uint8_t chunk[65536];
    size_t got;
    while (!std::ferror(in) && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (bytes->size() - start + got > limit)
            return EFBIG;
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    return std::ferror(in) ? (errno != 0 ? errno : EIO) : 0;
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

bool file_read_regular(const char* path, size_t limit, std::vector<uint8_t>* bytes) {
    FILE* in = file_open_regular(path);
    if (!in)
        return false;
    const size_t start = bytes->size();
    const int error = read_at_most(in, limit, bytes);
    std::fclose(in);
    if (error != 0) {
        bytes->resize(start);
        errno = error;
        return false;
    }
    return true;
}

bool file_write_bytes(const char* path, const void* bytes, size_t size, FileWrite how,
                      std::string* why) {
    std::string destination = path;
    if (how == FileWrite::Replace && !replace_destination(path, &destination, why))
        return false;
    std::string written;
    FILE* file = open_for(destination.c_str(), how, &written);
    if (!file)
        return failed(errno,
                      how == FileWrite::Replace ? "cannot make a file in its folder"
                                                : "cannot create it",
                      why);
    bool ok = write_and_close(file, bytes, size, how, why);
    if (ok && how == FileWrite::Replace && !file_replace(written.c_str(), destination.c_str()))
        ok = failed(errno, "cannot put the new file in its place", why);
    if (!ok) {
        const int saved = errno;
        std::remove(written.c_str());
        errno = saved;
    }
    return ok;
}

bool file_can_replace(const char* path, std::string* why) {
    std::string destination;
    if (!replace_destination(path, &destination, why))
        return false;
    std::string temp;
    FILE* file = file_create_temp_beside(destination.c_str(), &temp);
    if (!file)
        return failed(errno, "cannot make a file in its folder", why);
    std::fclose(file);
    std::remove(temp.c_str());
    return true;
}
