// The installed report on Linux: the prefix's share/tarnholm beside its bin/.
#include "platform/install_layout.h"

#include <filesystem>

std::string install_report_folder(const std::string& program_folder) {
    if (program_folder.empty())
        return "";
    namespace fs = std::filesystem;
    return (fs::path(program_folder) / ".." / "share" / "tarnholm").lexically_normal().string();
}
