// Files on POSIX systems: 64-bit offsets through fseeko and ftello, O_EXCL for exclusive
// creation, mkstemp and rename for replacement.
#include "platform/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "build with 64-bit file offsets");

bool file_seek(FILE* file, uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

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

FILE* file_create_new(const char* path) {
    const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        const int saved = errno;
        ::close(fd);
        ::unlink(path);
        errno = saved;
    }
    return file;
}

FILE* file_create_temp_beside(const char* path, std::string* temp_path) {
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

// mkstemp makes its file private; the replacement gets the mode any new file would have.
static bool give_default_mode(const char* path) {
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(path, 0666 & ~mask) == 0;
}

bool file_replace(const char* from, const char* to) {
    return give_default_mode(from) && std::rename(from, to) == 0;
}

bool file_make_folder(const char* path) {
    if (::mkdir(path, 0777) == 0)
        return true;
    struct stat info;
    const int saved = errno;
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
