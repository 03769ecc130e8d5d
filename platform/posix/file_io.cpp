// Files on POSIX systems: 64-bit offsets through fseeko and ftello, O_NONBLOCK so that opening
// a pipe never waits, O_EXCL for exclusive creation, fsync for the disk, mkstemp and rename for
// replacement.
#include "platform/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Helpers that seek, measure, create and replace files, telling the caller of failure through the
// return value. A safe rewrite takes two calls: fill the file from file_create_temp_beside, then
// hand its path to file_replace.
static_assert(sizeof(off_t) == 8, "build with 64-bit file offsets");

bool file_seek(FILE* file, uint64_t offset) {
    // A larger offset would turn negative in the signed off_t.
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Leaves the stream positioned at its end, so seek before reading on.
int64_t file_size(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    return end >= 0 ? static_cast<int64_t>(end) : -1;
}

bool file_is_regular(FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

FILE* file_open_regular(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    // Reads of a regular file never block; the flag only kept the open from waiting.
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    FILE* file = error == 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (error == 0)
            error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

bool file_sync(FILE* file) {
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

FILE* file_create_new(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        // close and unlink may overwrite the errno that explains the failure.
        const int saved = errno;
        ::close(fd);
        ::unlink(path);
        errno = saved;
    }
    return file;
}

FILE* file_create_temp_beside(const char* path, std::string* temp_path) {
    // mkstemp writes the chosen name over the six X's; staying in the target's folder lets rename
    // work within one file system.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return nullptr;
    }
    *temp_path = temp;
    return file;
}

// mkstemp makes its file private; the replacement gets the mode of the file it replaces, or
// the one any new file would have.
static bool give_mode(const char* path, const char* replaced) {
    struct stat info;
    if (::stat(replaced, &info) == 0 && S_ISREG(info.st_mode))
        return chmod(path, info.st_mode & 07777) == 0;
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(path, 0666 & ~mask) == 0;
}

// Asks for the folder's entry of the renamed file to reach the disk too. Some file systems
// cannot sync a folder at all, and the rename has happened either way, so this is best effort:
// the file's own bytes were synced before the rename.
static void sync_folder_of(const char* path) {
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

bool file_replace(const char* from, const char* to) {
    if (!give_mode(from, to) || std::rename(from, to) != 0)
        return false;
    sync_folder_of(to);
    return true;
}

bool file_make_folder(const char* path) {
    if (::mkdir(path, 0777) == 0)
        return true;
    struct stat info;
    const int saved = errno;
    // An existing folder counts as success; a plain file there still fails with EEXIST.
    if (saved == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    errno = saved;
    return false;
}

void file_stdout_binary() {
    // POSIX streams never translate line ends.
}

void file_console_utf8() {
    // Terminals show the bytes in the locale's character set, UTF-8 on the systems this runs on.
}
