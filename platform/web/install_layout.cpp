// The running program's folder in the browser: there is none (the page's folder is a web
// address, not a folder of the file system), so no report or font is installed beside the
// program.
#include "platform/install_layout.h"

std::string install_program_folder() {
    return "";
}

std::string install_report_folder(const std::string&) {
    return "";
}

std::string install_font_folder(const std::string&) {
    return "";
}
