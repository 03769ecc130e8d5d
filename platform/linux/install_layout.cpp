// The running program's folder, the installed report and the fonts on Linux. The folder comes
// from /proc/self/exe, the kernel's link to the executable, with symbolic links already
// resolved; the report lies in the prefix's share/tarnholm beside its bin/; the fonts are the
// system's, from Debian's fonts-dejavu-core, wherever the program is.
#include "platform/install_layout.h"

#include <climits>
#include <filesystem>
#include <unistd.h>

std::string install_program_folder() {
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

std::string install_report_folder(const std::string& program_folder) {
    if (program_folder.empty())
        return "";
    namespace fs = std::filesystem;
    return (fs::path(program_folder) / ".." / "share" / "tarnholm").lexically_normal().string();
}

std::string install_font_folder(const std::string&) {
    return "/usr/share/fonts/truetype/dejavu";
}
