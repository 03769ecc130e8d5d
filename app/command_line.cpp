// Reads the command line before anything is shown: the report to show (a folder, an archive
// file, the current folder or the installed report), --help and --version, and the one-line
// refusals with status 2.
#include "app/command_line.h"

#include "app/winmain.h"
#include "platform/install_layout.h"
#include "platform/start_message.h"
#include "platform/utf8_path.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifndef TARNHOLM_VERSION
#error "TARNHOLM_VERSION comes from the project's version in CMake"
#endif

namespace fs = std::filesystem;

static const char* const ARCHIVE_NAME = "data.vsk"; // a report folder's archive
static const char* const LOOSE_FOLDER = "data";     // a report folder's loose files
static const char* const HELP_HINT = " (tarnholm --help shows the usage)";

static std::string start_archive = ARCHIVE_NAME; // what start-up opens, in the working folder

static const char* const HELP_TEXT = R"(Usage: tarnholm [REPORT]
       tarnholm --help | --version

Shows the party report "Tarnholm 2001 Zaridudoduv": its pages, photographs and songs.

REPORT is a folder that holds a report (data.vsk, with loose files in data/), or a report
archive file such as party.vsk, whose loose files come from the data/ folder beside it.
Dropping a .vsk file on the program's icon opens it the same way.

Without REPORT the report is looked for
  1. in the current folder, when it holds data.vsk or data/ (where only data/ is, an
     empty data.vsk is made beside it);
  2. else in the report installed with the program: @INSTALLED@
  3. else an empty data.vsk is made in the current folder.

Keys:
  Up, Down        previous or next section: report, pictures, credits, music
  Left, Right     previous or next page or picture
  F1              instructions
  1, 2            first or second song, on the music page
  Alt+Enter, F11  full screen on and off
  Escape          quit
Pointer:
  a click on a menu button opens its section; a click on the right or left half of the
  page or picture turns forward or back, and so does the wheel (down: forward).

Exit status: 0; 2 for an unknown option, a second argument, or a REPORT that does not
exist or cannot be read (then nothing is shown or created).
)";

namespace {

// One command-line word: an option (--help, --version) or a REPORT.
struct Word {
    std::string text;
    bool option;
};

} // namespace

static StartPlan run_from(const std::string& folder, const std::string& archive) {
    StartPlan plan;
    plan.folder = folder;
    plan.archive = archive;
    return plan;
}

static StartPlan print(const std::string& text) {
    StartPlan plan;
    plan.action = StartAction::Print;
    plan.text = text;
    return plan;
}

static StartPlan refuse(const std::string& reason) {
    StartPlan plan;
    plan.action = StartAction::Refuse;
    plan.text = "tarnholm: " + reason + "\n";
    return plan;
}

// A path as the refusal quotes it; control characters become '?' so the line stays one line.
static std::string in_quotes(const std::string& path) {
    std::string shown = path;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return "'" + shown + "'";
}

static std::string inside(const std::string& folder, const char* name) {
    return folder.empty() ? name : utf8_name(utf8_path(folder) / name);
}

// Whether a folder ("" for the current one) holds a report: an archive or loose files.
static bool holds_report(const std::string& folder, const PathProbe& probe) {
    return probe(inside(folder, ARCHIVE_NAME)) != PathKind::Missing ||
           probe(inside(folder, LOOSE_FOLDER)) != PathKind::Missing;
}

static std::string help_text(const std::string& program_folder) {
    std::string text = HELP_TEXT;
    const std::string installed = cmdline_installed_report(program_folder);
    text.replace(text.find("@INSTALLED@"), 11, installed.empty() ? "(none)" : installed);
    return text;
}

static StartPlan plan_without_report(const std::string& program_folder, const PathProbe& probe) {
    if (holds_report("", probe))
        return run_from("", ARCHIVE_NAME);
    const std::string installed = cmdline_installed_report(program_folder);
    if (!installed.empty() && probe(inside(installed, ARCHIVE_NAME)) != PathKind::Missing)
        return run_from(installed, ARCHIVE_NAME);
    return run_from("", ARCHIVE_NAME); // start-up creates the empty archive here
}

static StartPlan plan_for_folder(const std::string& folder, const PathProbe& probe) {
    const std::string archive = inside(folder, ARCHIVE_NAME);
    if (probe(archive) == PathKind::Unreadable)
        return refuse(in_quotes(archive) + ": cannot be read");
    if (!holds_report(folder, probe))
        return refuse(in_quotes(folder) + ": holds no report, neither data.vsk nor data/");
    return run_from(folder, ARCHIVE_NAME);
}

static StartPlan plan_for_report(const std::string& report, const PathProbe& probe) {
    switch (probe(report)) {
    case PathKind::Missing:
        return refuse(in_quotes(report) + ": no such file or folder");
    case PathKind::Unreadable:
        return refuse(in_quotes(report) + ": cannot be read");
    case PathKind::Other:
        return refuse(in_quotes(report) + ": neither a folder nor a report archive");
    case PathKind::Folder:
        return plan_for_folder(report, probe);
    case PathKind::File:
        break;
    }
    const fs::path file = utf8_path(report);
    return run_from(utf8_name(file.parent_path()), utf8_name(file.filename()));
}

// Splits the arguments into words; "--" makes every later argument a REPORT. False, with the
// refusal in *refusal, at an option that is not known.
static bool split_words(const std::vector<std::string>& args, std::vector<Word>* words,
                        StartPlan* refusal) {
    bool options_ended = false;
    for (const std::string& arg : args) {
        const bool option = !options_ended && arg.size() > 1 && arg[0] == '-';
        if (option && arg == "--") {
            options_ended = true;
            continue;
        }
        if (option && arg != "--help" && arg != "--version") {
            *refusal = refuse("unknown option " + in_quotes(arg) + HELP_HINT);
            return false;
        }
        words->push_back({arg, option});
    }
    return true;
}

StartPlan cmdline_decide(const std::vector<std::string>& args, const std::string& program_folder,
                         const PathProbe& probe) {
    std::vector<Word> words;
    StartPlan refusal;
    if (!split_words(args, &words, &refusal))
        return refusal;
    if (words.size() > 1)
        return refuse("one argument at most, but " + in_quotes(words[1].text) + " is a second" +
                      HELP_HINT);
    if (words.empty())
        return plan_without_report(program_folder, probe);
    if (!words[0].option)
        return plan_for_report(words[0].text, probe);
    if (words[0].text == "--help")
        return print(help_text(program_folder));
    return print("tarnholm " TARNHOLM_VERSION "\n");
}

static bool folder_lists(const std::string& path) {
    std::error_code error;
    fs::directory_iterator listing(utf8_path(path), error);
    return !error;
}

static bool file_opens(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

PathKind cmdline_probe(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(utf8_path(path), error);
    // "file.vsk/x" names nothing, like a path that does not exist.
    if (status.type() == fs::file_type::not_found || error == std::errc::not_a_directory)
        return PathKind::Missing;
    if (error)
        return PathKind::Unreadable;
    if (fs::is_directory(status))
        return folder_lists(path) ? PathKind::Folder : PathKind::Unreadable;
    if (fs::is_regular_file(status))
        return file_opens(path) ? PathKind::File : PathKind::Unreadable;
    return PathKind::Other;
}

std::string cmdline_installed_report(const std::string& program_folder) {
    return install_report_folder(program_folder);
}

// Moves into the folder the viewer works from; false, with the refusal said, when it cannot
// be entered.
static bool enter_folder(const std::string& folder) {
    if (folder.empty())
        return true;
    std::error_code error;
    fs::current_path(utf8_path(folder), error);
    if (!error)
        return true;
    start_message(refuse(in_quotes(folder) + ": cannot be entered: " + error.message()).text, true);
    return false;
}

int cmdline_run(const std::vector<std::string>& args, const std::string& program_folder) {
    const StartPlan plan = cmdline_decide(args, program_folder, cmdline_probe);
    if (plan.action == StartAction::Print) {
        start_message(plan.text, false);
        return 0;
    }
    if (plan.action == StartAction::Refuse) {
        start_message(plan.text, true);
        return 2;
    }
    if (!enter_folder(plan.folder))
        return 2;
    start_archive = plan.archive;
    return WinMain(nullptr, nullptr, nullptr, 0);
}

const char* cmdline_archive_name() {
    return start_archive.c_str();
}

void cmdline_reset_archive_name() {
    start_archive = ARCHIVE_NAME;
}
