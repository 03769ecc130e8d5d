// The running program's folder in the browser: there is none (the page's folder is a web
// address, not a folder of the file system), so no report is installed beside the program.
#include "platform/file_io.h"

std::string file_program_folder() {
    return "";
}
