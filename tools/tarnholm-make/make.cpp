// tarnholm-make: builds a report archive from a folder of text, photographs and songs.
//   tarnholm-make FOLDER [-o OUT.vsk] [--fonts DIR]
#include "platform/file_io.h"
#include "platform/install_layout.h"
#include "tools/tarnholm-make/make_build.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* USAGE =
    "usage: tarnholm-make FOLDER [-o OUT.vsk] [--fonts DIR]\n"
    "  Builds the report archive (default FOLDER/data.vsk) from FOLDER's report.txt,\n"
    "  credits.txt, songs.txt, background.png, photos/ and songs/. --fonts names the folder\n"
    "  of the DejaVu fonts the text is set in (default: the system's on Linux, the fonts\n"
    "  folder beside the program on Windows). The archive is dated SOURCE_DATE_EPOCH when it\n"
    "  is set, else today. Exit status: 0 success (warnings included), 1 bad input, 2 usage.\n";

int usage_error(const char* why) {
    std::fprintf(stderr, "tarnholm-make: %s\n%s", why, USAGE);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    file_console_utf8(); // the report's names and texts are UTF-8
    MakeRequest request;
    request.font_dir = install_font_folder(install_program_folder());
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "-o") == 0 && has_value) {
            request.output = argv[++i];
        } else if (std::strcmp(argv[i], "--fonts") == 0 && has_value) {
            request.font_dir = argv[++i];
        } else if (argv[i][0] != '-' && request.folder.empty()) {
            request.folder = argv[i];
        } else {
            return usage_error((std::string("unexpected argument ") + argv[i]).c_str());
        }
    }
    if (request.folder.empty())
        return usage_error("no folder given");
    return make_report(request, stdout, stderr);
}
