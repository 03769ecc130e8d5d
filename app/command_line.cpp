// Reads the command line before anything is shown: the report to show (a folder, an archive
// file, the current folder or the installed report), --help and --version, and the one-line
// refusals with status 2.
#include "app/command_line.h"

#include "app/tour.h"
#include "app/winmain.h"
#include "platform/install_layout.h"
#include "platform/ptc.h"
#include "platform/start_message.h"
#include "platform/utf8_path.h"
#include "platform/video_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef TARNHOLM_VERSION
#error "TARNHOLM_VERSION comes from the project's version in CMake"
#endif

namespace fs = std::filesystem;

// The help text, the refusal in plan_for_folder and the default of StartPlan::archive spell this
// name out themselves, so a change here has to reach them too.
static const char* const ARCHIVE_NAME = "data.vsk"; // a report folder's archive
static const char* const LOOSE_FOLDER = "data";     // a report folder's loose files
// Begins with a space because it is appended directly to the end of a refusal.
static const char* const HELP_HINT = " (tarnholm --help shows the usage)";

static std::string start_archive = ARCHIVE_NAME; // what start-up opens, in the working folder

// Printed as it stands except for @INSTALLED@, which help_text replaces and which must stay in the
// text. The limits and defaults are written out by hand, so they need to be kept in step with the
// constants that the parsers use.
static const char* const HELP_TEXT = R"(Usage: tarnholm [--tour[=SECONDS]] [REPORT]
       tarnholm --capture OUT.mp4 [--tour[=SECONDS] | --keys FILE] [--size WxH]
                [--lossless] [REPORT]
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

Options:
  --tour[=SECONDS]  the report shows itself: the instructions, each page for SECONDS
                    (8 unless given, 0.1 to 3600), each photograph for half of that, the
                    credits and the music page, round and round; the first key, click or
                    touch hands it back to you
  --capture OUT     makes a video file of one pass of the tour instead, without a window
                    or sound: 60 frames a second, the music at 48 kHz; the extension picks
                    the kind: .mp4 (H.264 and AAC), .mkv, .webm (VP9 and Opus), ...;
                    Ctrl+C stops it with a playable file of what is done
  --keys FILE       with --capture: the video follows the keys of FILE instead of the tour,
                    one "SECONDS KEY" a line ("12.5 Right"); Escape ends it, else it ends
                    8 seconds after the last key
  --size WxH        with --capture: the video's size (even numbers, 320x240 to 7680x4320,
                    800x600 unless given); the frame is scaled to fit, black bars beside it
  --lossless        with --capture: every frame and sample exactly (FFV1 and FLAC; .mkv)
A value goes after the option's name and "=" or as the next argument, except --tour's,
which goes after "=" only: "--tour 8" shows the report named 8.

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

Exit status: 0; 2 for an unknown option, a value that does not parse, a second argument,
or a REPORT that does not exist or cannot be read (then nothing is shown or created).
With --capture: 2 also for a video file or key list that cannot be used, 1 when writing
the video failed, 130 when Ctrl+C stopped it.
)";

namespace {

// One command-line word: --help, --version or a REPORT.
struct Word {
    std::string text;
    // True only for --help and --version read as options. After "--" the same text is stored with
    // false and is looked up as a path.
    bool option;
};

// What the options ask for, as they are written; checked once all are read.
struct Options {
    std::vector<Word> words;
    bool tour = false;
    std::string tour_value; // after "--tour="; "" for the default
    // Tells "--tour=" from plain "--tour", since both leave tour_value empty; only the first sends
    // its value to parse_tour_seconds.
    bool tour_valued = false;
    bool capture = false;
    std::string capture_value;
    bool keys = false;
    std::string keys_value;
    bool size = false;
    std::string size_value;
    bool lossless = false;
};

} // namespace

// The action stays at its default, RunViewer; cmdline_decide adds the tour time or turns the plan
// into a capture afterwards.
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

// Adds the program's name and the newline, so reasons are passed in without either, as the one
// from capture_prepare is.
static StartPlan refuse(const std::string& reason) {
    StartPlan plan;
    plan.action = StartAction::Refuse;
    plan.text = "tarnholm: " + reason + "\n";
    return plan;
}

// An empty folder gives the bare name, which is then relative to the current folder: "" and
// "data.vsk" give "data.vsk", while "party" gives data.vsk inside party.
static std::string inside(const std::string& folder, const char* name) {
    return folder.empty() ? name : utf8_name(utf8_path(folder) / name);
}

// Whether a folder ("" for the current one) holds a report: an archive or loose files.
static bool holds_report(const std::string& folder, const PathProbe& probe) {
    // Anything but Missing counts, so an archive that is there but cannot be read still makes the
    // folder a report.
    return probe(inside(folder, ARCHIVE_NAME)) != PathKind::Missing ||
           probe(inside(folder, LOOSE_FOLDER)) != PathKind::Missing;
}

static std::string help_text(const std::string& program_folder) {
    std::string text = HELP_TEXT;
    const std::string installed = cmdline_installed_report(program_folder);
    // 11 is the length of "@INSTALLED@". If the placeholder were gone, find would return npos and
    // replace would throw.
    text.replace(text.find("@INSTALLED@"), 11, installed.empty() ? "(none)" : installed);
    return text;
}

static StartPlan plan_without_report(const std::string& program_folder, const PathProbe& probe) {
    // The current folder wins as soon as either name exists in it, even unreadable; the installed
    // report is then not looked at.
    if (holds_report("", probe))
        return run_from("", ARCHIVE_NAME);
    const std::string installed = cmdline_installed_report(program_folder);
    // Stricter than the test of the current folder: the installed report needs its archive, and a
    // data folder alone does not count.
    if (!installed.empty() && probe(inside(installed, ARCHIVE_NAME)) != PathKind::Missing)
        return run_from(installed, ARCHIVE_NAME);
    return run_from("", ARCHIVE_NAME); // start-up creates the empty archive here
}

static StartPlan plan_for_folder(const std::string& folder, const PathProbe& probe) {
    const std::string archive = inside(folder, ARCHIVE_NAME);
    // Has to come before holds_report, which takes an unreadable archive as present and would let
    // the plan go ahead.
    if (probe(archive) == PathKind::Unreadable)
        return refuse(start_message_quoted(archive) + ": cannot be read");
    if (!holds_report(folder, probe))
        return refuse(start_message_quoted(folder) +
                      ": holds no report, neither data.vsk nor data/");
    return run_from(folder, ARCHIVE_NAME);
}

static StartPlan plan_for_report(const std::string& report, const PathProbe& probe) {
    switch (probe(report)) {
    case PathKind::Missing:
        return refuse(start_message_quoted(report) + ": no such file or folder");
    case PathKind::Unreadable:
        return refuse(start_message_quoted(report) + ": cannot be read");
    case PathKind::Other:
        return refuse(start_message_quoted(report) + ": neither a folder nor a report archive");
    case PathKind::Folder:
        return plan_for_folder(report, probe);
    case PathKind::File:
        break;
    }
    // The path is split so that the program works from the archive's own folder, where the loose
    // files are. "shows/party.vsk" gives folder "shows" and archive "party.vsk"; plain "party.vsk"
    // has no parent, so the folder is "" and the program stays where it is.
    const fs::path file = utf8_path(report);
    return run_from(utf8_name(file.parent_path()), utf8_name(file.filename()));
}

// The options with a value, and where each goes.
struct ValueOption {
    // Pointers to members let the one loop in read_option fill different fields of Options; a
    // further option with a value needs its fields there and a row in the table below.
    const char* name;
    bool Options::*given;
    std::string Options::*value;
    const char* needs; // what the value is, for the refusal of a missing one
};
static const ValueOption VALUE_OPTIONS[] = {
    {"--capture", &Options::capture, &Options::capture_value, "a video file's name"},
    {"--keys", &Options::keys, &Options::keys_value, "a key list's file name"},
    {"--size", &Options::size, &Options::size_value, "a size such as 1920x1080"},
};

// Marks an option given; false, with the refusal, when it was given before.
static bool mark_given(bool* given, const std::string& name, StartPlan* refusal) {
    // Refusing a repeat means that no option silently overrides an earlier one.
    if (*given) {
        *refusal = refuse(start_message_quoted(name) + " is given twice" + HELP_HINT);
        return false;
    }
    *given = true;
    return true;
}

// Reads the option args[*at] ("--name" or "--name=value"), and the next argument where that is
// its value. False, with the refusal in *refusal, at an option that is not known, a value
// where none goes, or a missing value.
static bool read_option(const std::vector<std::string>& args, size_t* at, Options* options,
                        StartPlan* refusal) {
    const std::string& arg = args[*at];
    // Only the first "=" splits, so "--capture=a=b.mp4" has the value "a=b.mp4". Without one,
    // equals is npos and substr takes the whole argument as the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool valued = equals != std::string::npos;
    const std::string value = valued ? arg.substr(equals + 1) : "";
    for (const ValueOption& option : VALUE_OPTIONS) {
        if (name != option.name)
            continue;
        if (!mark_given(&(options->*option.given), name, refusal))
            return false;
        // The next argument is taken whatever it looks like, so in "--capture --lossless" the
        // output is named "--lossless". Advancing *at moves the caller's index too, which keeps
        // the value from being read again as an option or a REPORT.
        if (!valued && *at + 1 < args.size())
            options->*option.value = args[++*at];
        else
            options->*option.value = value;
        // One test covers "--keys=", "--keys" as the last argument and an empty next argument.
        if ((options->*option.value).empty()) {
            *refusal = refuse(start_message_quoted(name) + " needs " + option.needs + HELP_HINT);
            return false;
        }
        return true;
    }
    // Kept out of the table because its value is optional and the next argument is never taken.
    // The value is checked later, in read_values.
    if (name == "--tour") {
        options->tour_valued = valued;
        options->tour_value = value;
        return mark_given(&options->tour, name, refusal);
    }
    if (name == "--lossless" || name == "--help" || name == "--version") {
        if (valued) {
            *refusal = refuse(start_message_quoted(name) + " takes no value" + HELP_HINT);
            return false;
        }
        if (name == "--lossless")
            return mark_given(&options->lossless, name, refusal);
        // Stored among the words, so they count towards the limit of one: "--help party.vsk" and
        // "--help --help" are both refused for a second argument.
        options->words.push_back({arg, true});
        return true;
    }
    *refusal = refuse("unknown option " + start_message_quoted(arg) + HELP_HINT);
    return false;
}

// Sorts the arguments into options and words; "--" makes every later argument a REPORT. False,
// with the refusal in *refusal, at an option that cannot be read.
static bool read_arguments(const std::vector<std::string>& args, Options* options,
                           StartPlan* refusal) {
    bool options_ended = false;
    for (size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // A lone "-" is too short to be an option and becomes a REPORT, as an empty argument does.
        // Once options_ended is set nothing is an option, so a second "--" is a REPORT as well.
        const bool option = !options_ended && arg.size() > 1 && arg[0] == '-';
        if (option && arg == "--") {
            options_ended = true;
            continue;
        }
        if (!option) {
            options->words.push_back({arg, false});
            continue;
        }
        // Single-dash words such as "-h" stop here, so read_option only sees arguments that begin
        // with two dashes.
        if (arg.rfind("--", 0) != 0) {
            *refusal = refuse("unknown option " + start_message_quoted(arg) + HELP_HINT);
            return false;
        }
        // May move at onto the option's value; the loop's own step then goes on behind it.
        if (!read_option(args, &at, options, refusal))
            return false;
    }
    return true;
}

// A page time in seconds ("8", "2.5") as milliseconds; false unless it is a plain number from
// 0.1 to 3600.
static bool parse_tour_seconds(const std::string& text, int64_t* ms) {
    // *ms is read only after the parse succeeds. The range belongs to the tour alone: key lists
    // use tour_parse_seconds without it.
    return tour_parse_seconds(text, ms) && *ms >= TOUR_MIN_MS && *ms <= TOUR_MAX_MS;
}

// "WIDTHxHEIGHT" with even numbers in the video's range.
static bool parse_size(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    // Allows 1 to 5 characters before the x and 1 to 4 after it, which keeps the numbers below
    // well within an int. For "1920x1080", x is 4 and the size is 9, so 9 - 4 = 5 just passes.
    if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 5 || text.size() - x > 5)
        return false;
    // Digits only, which also turns away signs, spaces and a second x; atoi alone would accept
    // "800x600abc".
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9'))
            return false;
    *width = std::atoi(text.substr(0, x).c_str());
    *height = std::atoi(text.substr(x + 1).c_str());
    // The two results are already written when the range is tested, so they mean something only
    // when this returns true.
    return *width % 2 == 0 && *height % 2 == 0 && *width >= VIDEO_MIN_WIDTH &&
           *height >= VIDEO_MIN_HEIGHT && *width <= VIDEO_MAX_WIDTH && *height <= VIDEO_MAX_HEIGHT;
}

// The options that go only with --capture, and those that exclude each other; false with the
// refusal.
static bool check_combination(const Options& options, StartPlan* refusal) {
    // --tour is not listed because the viewer takes it as well. This check comes before the one
    // for --tour with --keys, so both given without --capture are refused for the missing
    // --capture.
    const struct {
        bool given;
        const char* name;
    } capture_only[] = {
        {options.keys, "--keys"}, {options.size, "--size"}, {options.lossless, "--lossless"}};
    for (const auto& option : capture_only)
        if (option.given && !options.capture) {
            *refusal = refuse(std::string(option.name) + " goes with --capture" + HELP_HINT);
            return false;
        }
    if (options.tour && options.keys) {
        *refusal = refuse("--tour and --keys exclude each other: the key list is the video's "
                          "whole way through the report" +
                          std::string(HELP_HINT));
        return false;
    }
    return true;
}

// The tour's page time and the capture's request from the options; false with the refusal.
static bool read_values(const Options& options, StartPlan* plan, StartPlan* refusal) {
    // Stays at the default for plain "--tour" and for a capture without --tour. "--tour=2.5" makes
    // it 2500.
    int64_t page_ms = TOUR_PAGE_MS;
    if (options.tour_valued && !parse_tour_seconds(options.tour_value, &page_ms)) {
        *refusal = refuse("--tour=SECONDS takes a number of seconds from 0.1 to 3600, not " +
                          start_message_quoted(options.tour_value) + HELP_HINT);
        return false;
    }
    // Zero means no tour to cmdline_run_viewer, so the time is set only when the option was given.
    if (options.tour)
        plan->tour_ms = page_ms;
    if (!options.capture)
        return true;
    CaptureRequest& capture = plan->capture;
    capture.output = options.capture_value;
    capture.keys = options.keys_value;
    capture.page_ms = page_ms;
    capture.lossless = options.lossless;
    // Without --size the width and height keep the defaults of CaptureRequest, 800 by 600.
    if (options.size && !parse_size(options.size_value, &capture.width, &capture.height)) {
        *refusal = refuse("--size takes WIDTHxHEIGHT in even numbers from 320x240 to "
                          "7680x4320, not " +
                          start_message_quoted(options.size_value) + HELP_HINT);
        return false;
    }
    return true;
}

// The order of the checks decides which answer wins. Arguments that cannot be read come first,
// then a second word, then --help and --version, then combinations and values, and paths are
// probed last. So "--help --size 3x3" prints the help although --size lacks --capture, while
// "--help --bogus" is refused. A bad value is refused before the report's path is looked at.
StartPlan cmdline_decide(const std::vector<std::string>& args, const std::string& program_folder,
                         const PathProbe& probe) {
    Options options;
    StartPlan refusal;
    if (!read_arguments(args, &options, &refusal))
        return refusal;
    const std::vector<Word>& words = options.words;
    if (words.size() > 1)
        return refuse("one argument at most, but " + start_message_quoted(words[1].text) +
                      " is a second" + HELP_HINT);
    if (!words.empty() && words[0].option)
        return words[0].text == "--help" ? print(help_text(program_folder))
                                         : print("tarnholm " TARNHOLM_VERSION "\n");
    // Filled before the report is chosen and kept apart from the final plan, which the planning
    // functions below build afresh.
    StartPlan values;
    if (!check_combination(options, &refusal) || !read_values(options, &values, &refusal))
        return refusal;
    StartPlan plan = words.empty() ? plan_without_report(program_folder, probe)
                                   : plan_for_report(words[0].text, probe);
    // Only a refusal leaves here; a chosen report comes back as RunViewer and gets its tour or
    // capture below.
    if (plan.action != StartAction::RunViewer)
        return plan;
    plan.tour_ms = values.tour_ms;
    if (options.capture) {
        plan.action = StartAction::Capture;
        plan.capture = values.capture;
    }
    return plan;
}

// Starting a listing is the real test, because a folder's status can be had without the right to
// read its names.
static bool folder_lists(const std::string& path) {
    std::error_code error;
    fs::directory_iterator listing(utf8_path(path), error);
    return !error;
}

// Opens the file and closes it at once, since a status does not tell whether this process may read
// it.
static bool file_opens(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

PathKind cmdline_probe(const std::string& path) {
    std::error_code error;
    // Follows symbolic links: a link to a folder counts as a folder, and one whose target is gone
    // as Missing.
    const fs::file_status status = fs::status(utf8_path(path), error);
    // "file.vsk/x" names nothing, like a path that does not exist.
    if (status.type() == fs::file_type::not_found || error == std::errc::not_a_directory)
        return PathKind::Missing;
    // Comes after the test for Missing because a path that does not exist can set error too. What
    // is left is, for instance, a path through a folder that may not be searched.
    if (error)
        return PathKind::Unreadable;
    if (fs::is_directory(status))
        return folder_lists(path) ? PathKind::Folder : PathKind::Unreadable;
    // Only a regular file gets the trial opening; opening a pipe could wait for its other end.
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
    // Empty when the report is in the current folder or its archive was named without a folder.
    if (folder.empty())
        return true;
    std::error_code error;
    // Changes the folder of the whole process, so every relative path used from here on starts
    // there.
    fs::current_path(utf8_path(folder), error);
    if (!error)
        return true;
    // A plan is made only for its text, which gives this message the same form as the other
    // refusals.
    start_message(
        refuse(start_message_quoted(folder) + ": cannot be entered: " + error.message()).text,
        true);
    return false;
}

// Shows the report, walking through it by itself when asked.
static int cmdline_run_viewer(const StartPlan& plan) {
    if (plan.tour_ms == 0)
        return WinMain(nullptr, nullptr, nullptr, 0);
    // Lives on the stack and is lent to ptc by address, so it is detached again before this
    // function returns.
    Tour tour(plan.tour_ms, false);
    ptc_set_key_source(&tour);
    const int status = WinMain(nullptr, nullptr, nullptr, 0);
    ptc_set_key_source(nullptr);
    return status;
}

// The steps depend on their order: decide, prepare the capture, enter the report's folder, set the
// archive's name, run. Printing and refusing return before the folder is changed.
int cmdline_run(const std::vector<std::string>& args, const std::string& program_folder) {
    StartPlan plan = cmdline_decide(args, program_folder, cmdline_probe);
    if (plan.action == StartAction::Print) {
        start_message(plan.text, false);
        return 0;
    }
    std::string refusal;
    // Runs while the current folder is still the caller's, because the output and key list paths
    // are relative to it. A failure replaces the whole plan, so the refusal takes the same way out
    // as those of cmdline_decide.
    if (plan.action == StartAction::Capture && !capture_prepare(&plan.capture, &refusal))
        plan = refuse(refusal);
    if (plan.action == StartAction::Refuse) {
        start_message(plan.text, true);
        return 2;
    }
    // enter_folder has already shown the reason, so only the status is left to return.
    if (!enter_folder(plan.folder))
        return 2;
    // Set before either run, because capture_run asks for it through cmdline_archive_name. It is a
    // bare file name, which fits only once the folder has been entered.
    start_archive = plan.archive;
    if (plan.action == StartAction::Capture)
        return capture_run(plan.capture);
    return cmdline_run_viewer(plan);
}

// Points into start_archive, so the result holds only until cmdline_run or
// cmdline_reset_archive_name assigns a new name.
const char* cmdline_archive_name() {
    return start_archive.c_str();
}

void cmdline_reset_archive_name() {
    start_archive = ARCHIVE_NAME;
}
