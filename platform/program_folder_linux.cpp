// The running program's folder on Linux: /proc/self/exe, the kernel's link to the executable,
// with symbolic links already resolved. The installed report is found from it, so a port must
// give its executable's real folder the same way (Windows: GetModuleFileNameW; macOS:
// _NSGetExecutablePath, then realpath), or "" where there is no such folder (the web), which
// leaves the installed report out.
#include "platform/file_io.h"

#include <climits>
#include <unistd.h>

std::string file_program_folder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return ""; // unknown, or too long to be sure it is whole
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    return path.substr(0, slash == 0 ? 1 : slash);
}
