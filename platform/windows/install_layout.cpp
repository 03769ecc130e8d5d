// The running program's folder on Windows: the executable's full path as the system loaded
// it, in the same code page as the names the C runtime's fopen takes (UTF-8, from the
// programs' manifest). The installed report is data.vsk beside tarnholm.exe, and the fonts of
// tarnholm-make.exe are in the fonts folder beside it, as the zip unpacks.
#include "platform/install_layout.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::string install_program_folder() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return "";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) // the longest path the system has
            return "";
        path.resize(path.size() * 2); // cut short: try again with more room
    }
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
        return "";
    // A drive's root keeps its separator: "C:\".
    return path.substr(0, separator == 2 && path[1] == ':' ? 3 : separator);
}

std::string install_report_folder(const std::string& program_folder) {
    return program_folder;
}

std::string install_font_folder(const std::string& program_folder) {
    if (program_folder.empty())
        return "";
    const char last = program_folder.back();
    return program_folder + (last == '\\' || last == '/' ? "" : "\\") + "fonts";
}
