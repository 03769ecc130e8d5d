// tarnholm-make: builds a report archive from a folder of text, photographs and songs, and
// a contact sheet of it.
//   tarnholm-make FOLDER [-o OUT.vsk] [--fonts DIR] [--sheet SHEET.png] [--dry-run]
#include "platform/file_io.h"
#include "platform/install_layout.h"
#include "tools/tarnholm-make/make_build.h"
#include "tools/tarnholm-make/make_text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* USAGE =
    "usage: tarnholm-make FOLDER [-o OUT.vsk] [--fonts DIR] [--sheet SHEET.png] [--dry-run]\n"
    "  Builds the report archive (default FOLDER/data.vsk) from FOLDER's report.txt,\n"
    "  credits.txt, songs.txt, background.png, photos/ and songs/. --fonts names the folder\n"
    "  of the DejaVu fonts the text is set in (default: the system's on Linux, the fonts\n"
    "  folder beside the program on Windows). The archive is dated SOURCE_DATE_EPOCH when it\n"
    "  is set, else today.\n"
    "  --sheet writes a contact sheet as a PNG: the eleven pages, the credits and the music\n"
    "  page at half size, then the 38 gallery places at a fifth (the empty ones marked),\n"
    "  each labelled. --dry-run makes and checks everything but writes no archive; with\n"
    "  --sheet it writes only the sheet.\n"
    "  Exit status: 0 success (warnings included), 1 bad input, 2 usage.\n";

// Gives the reason first and the usage after it, both on stderr, and returns the status so that
// main can return it directly.
int usage_error(const std::string& why) {
    std::fprintf(stderr, "tarnholm-make: %s\n%s", text_printable(why).c_str(), USAGE);
    return 2;
}

} // namespace

// Collects the arguments into one request and hands it to make_report, whose result becomes the
// exit status. Progress goes to stdout, warnings and failures to stderr.
int main(int argc, char** argv) {
    file_console_utf8(); // the report's names and texts are UTF-8
    MakeRequest request;
    // Set before the arguments are read, so that --fonts replaces it.
    request.font_dir = install_font_folder(install_program_folder());
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but comes last matches no branch and ends as a usage error:
        // "FOLDER -o" reports "unexpected argument -o".
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "-o") == 0 && has_value) {
            request.output = argv[++i];
        } else if (std::strcmp(argv[i], "--fonts") == 0 && has_value) {
            request.font_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--sheet") == 0 && has_value) {
            request.sheet = argv[++i];
        } else if (std::strcmp(argv[i], "--dry-run") == 0) {
            request.dry_run = true;
        } else if (argv[i][0] != '-' && request.folder.empty()) {
            // The first argument without a dash is the folder. A second one finds it filled and is
            // refused below, as is an unknown option.
            request.folder = argv[i];
        } else {
            return usage_error(std::string("unexpected argument ") + argv[i]);
        }
    }
    // Reached with options alone, such as "--dry-run"; an empty folder argument ends here too.
    if (request.folder.empty())
        return usage_error("no folder given");
    return make_report(request, stdout, stderr);
}
