// The installed report on Windows: data.vsk beside tarnholm.exe, as the zip unpacks.
#include "platform/install_layout.h"

std::string install_report_folder(const std::string& program_folder) {
    return program_folder;
}
