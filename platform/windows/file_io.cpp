// Files on Windows: 64-bit offsets through _fseeki64 and _ftelli64, regular files told from
// consoles and pipes by GetFileType, exclusive creation with CreateFileA's CREATE_NEW, the disk
// reached with FlushFileBuffers, replacement with MoveFileExA, and the console's code page. The
// C runtime's own exclusive mode ("x") is not used: some runtimes (Wine's msvcrt among them)
// truncate an existing file before they refuse it. Streams are binary; names are in the
// process's code page, UTF-8 from the programs' manifest, as for fopen. Files take the
// permissions of their folder, so a temporary file is as private as any other file there.
#include "platform/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Sets errno to the nearest meaning of the system's last error.
void set_errno_from_system() {
    switch (GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
        errno = EACCES;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    default:
        errno = EIO;
        break;
    }
}

// A stream over a handle that CreateFileA just made; closes the handle (and removes path)
// and gives null when the stream cannot be made.
FILE* stream_over(HANDLE handle, const char* path, const char* mode, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        DeleteFileA(path);
        errno = EMFILE;
        return nullptr;
    }
    FILE* file = _fdopen(fd, mode);
    if (!file) {
        const int saved = errno;
        _close(fd);
        DeleteFileA(path);
        errno = saved;
    }
    return file;
}

// Creates path only where nothing exists yet; INVALID_HANDLE_VALUE (errno set) otherwise.
HANDLE create_exclusive(const char* path, DWORD access) {
    const HANDLE handle = CreateFileA(path, access, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        set_errno_from_system();
    return handle;
}

// Six letters or digits that differ from call to call and from process to process.
std::string temp_suffix() {
    static unsigned counter = 0;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long seed = GetTickCount64() ^ (uint64_t{GetCurrentProcessId()} << 20) ^
                              (uint64_t{++counter} * 0x9e3779b97f4a7c15ull);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += letters[seed % 36];
        seed = seed / 36 + 0x2545f4914f6cdd1dull * (i + 1);
    }
    return suffix;
}

} // namespace

bool file_seek(FILE* file, uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

int64_t file_size(FILE* file) {
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    const __int64 end = _ftelli64(file);
    return end >= 0 ? static_cast<int64_t>(end) : -1;
}

bool file_is_regular(FILE* file) {
    struct _stat64 info;
    return _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

FILE* file_open_regular(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return nullptr;
    }
    const HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_system();
        return nullptr;
    }
    // Consoles, pipes and devices are not files on a disk.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        errno = EINVAL;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    FILE* file = _fdopen(fd, "rb");
    if (!file) {
        const int saved = errno;
        _close(fd);
        errno = saved;
    }
    return file;
}

bool file_sync(FILE* file) {
    if (std::fflush(file) != 0)
        return false;
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))))
        return true;
    set_errno_from_system();
    return false;
}

FILE* file_create_new(const char* path) {
    const HANDLE handle = create_exclusive(path, GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return stream_over(handle, path, "w+b", _O_RDWR);
}

FILE* file_create_temp_beside(const char* path, std::string* temp_path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = std::string(path) + "." + temp_suffix();
        const HANDLE handle = create_exclusive(temp.c_str(), GENERIC_WRITE);
        if (handle == INVALID_HANDLE_VALUE) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        FILE* file = stream_over(handle, temp.c_str(), "wb", _O_WRONLY);
        if (file)
            *temp_path = temp;
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

bool file_replace(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    set_errno_from_system();
    return false;
}

bool file_make_folder(const char* path) {
    if (CreateDirectoryA(path, nullptr))
        return true;
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(path);
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    SetLastError(error);
    set_errno_from_system();
    return false;
}

void file_stdout_binary() {
    // The C runtime's streams translate "\n" to "\r\n" in text mode, the default.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

namespace {
UINT console_code_page_before = 0; // the console's code page before file_console_utf8, or 0
}

void file_console_utf8() {
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
                         GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    if (!console || console_code_page_before != 0)
        return;
    const UINT before = GetConsoleOutputCP();
    if (before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return;
    console_code_page_before = before;
    // The code page belongs to the console, which the command prompt goes on using.
    std::atexit([] { SetConsoleOutputCP(console_code_page_before); });
}
