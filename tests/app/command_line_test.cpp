// The command line run through the whole program in this process, on real folders: the
// status, what is printed, which report the viewer shows, and what the folders hold afterwards.
#include "app/command_line.h"
#include "platform/install_layout.h"
#include "tests/app/viewer_harness.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A report the fixture makes: an archive holding the instructions page, or, without one, the
// instructions page as a loose file; the first report page always loose, in data/ beside it.
// Each report's two pages have colours of their own, so a frame tells which report it shows.
struct Report {
    std::string folder;  // inside the case's folder
    std::string archive; // the archive's file name; "" for loose files only
};

std::string report_id(const Report& report) {
    return report.folder + "/" + report.archive;
}

uint32_t page_colour(const Report& report, const char* page) {
    return content_colour(report_id(report) + page);
}

std::vector<uint8_t> solid_page(uint32_t colour) {
    std::vector<uint32_t> pixels(800 * 450, colour);
    return tga_encode(800, 450, 32, pixels.data());
}

void make_report(const fs::path& root, const Report& report) {
    const fs::path folder = root / report.folder;
    fs::create_directories(folder / "data");
    const std::vector<uint8_t> instructions = solid_page(page_colour(report, "instructions.tga"));
    if (report.archive.empty()) {
        write_file((folder / "data/instructions.tga").string(), instructions);
    } else {
        std::string error;
        ASSERT_TRUE(pak_write_archive((folder / report.archive).string().c_str(),
                                      {{"instructions.tga", "", instructions, PackMethod::Zlib}},
                                      PakDate{2001, 7, 12}, &error))
            << error;
    }
    write_file((folder / "data/page01.tga").string(),
               solid_page(page_colour(report, "page01.tga")));
}

// Every file and folder under root with its bytes (folders with none).
std::map<std::string, std::vector<uint8_t>> snapshot(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> held;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        held[name] =
            entry.is_regular_file() ? read_file(entry.path().string()) : std::vector<uint8_t>{};
    }
    return held;
}

// What a run added under root; fails the test when it changed or removed anything.
std::vector<std::string> added(const std::map<std::string, std::vector<uint8_t>>& before,
                               const std::map<std::string, std::vector<uint8_t>>& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : before) {
        auto kept = after.find(name);
        EXPECT_TRUE(kept != after.end() && kept->second == bytes) << name << " changed";
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            names.push_back(name);
    return names;
}

const Report START_ARCHIVE{"start", "data.vsk"};
const Report START_LOOSE{"start", ""};
// Where the report installed with a program in prefix/bin lies: prefix/share/tarnholm on
// Linux, prefix/bin itself on Windows.
const Report INSTALLED{
    fs::path(install_report_folder("prefix/bin")).lexically_normal().generic_string(), "data.vsk"};
const Report PARTY{"party", "party.vsk"};
const Report DASHED{"start", "-dashed.vsk"};
const Report FOLDER{"folder", "data.vsk"};
const Report LOOSE{"loose", ""};
const Report NO_REPORT{"", ""}; // the viewer ran on an empty archive, showing nothing

const char* const PROGRAM = "prefix/bin"; // where the program runs from, in the case's folder

struct Case {
    const char* what;
    std::vector<std::string> args; // an "@" stands for the case's folder
    std::vector<Report> reports;
    int status;
    std::string out; // what standard output holds ("" for nothing); "@" as in args
    std::string err; // what the one line on standard error holds ("" for no line); "@" as in args
    const Report* shown;              // the report the viewer showed; null when it never started
    std::vector<std::string> created; // what the case's folder holds afterwards and did not
    bool program_folder_known = true;
    // Barred after the reports are made (see Barred), with the mode for POSIX; the program
    // then runs where that bars it (run_barred).
    std::vector<std::pair<std::string, unsigned>> barred = {};
    const char* pipe = nullptr; // a named pipe made in the case's folder
};

// The text with its "@" standing for the case's folder: "@/a/b" (up to a space, a quote or
// the end of the line) is the path a/b inside it in the system's own form, "@" alone the
// folder itself.
std::string with_root(const std::string& text, const fs::path& root) {
    const size_t at = text.find('@');
    if (at == std::string::npos)
        return text;
    const size_t end = std::min(text.find_first_of(" '\n", at), text.size());
    fs::path path = root;
    if (end > at + 2)
        path /= text.substr(at + 2, end - at - 2);
    return text.substr(0, at) + path.make_preferred().string() + text.substr(end);
}

// A folder and a name in it, joined as the program joins them.
std::string joined(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

struct ChildArgs {
    const std::vector<std::string>* args;
    const std::string* program_folder;
};

int run_program_in_child(void* context) {
    const auto* child = static_cast<ChildArgs*>(context);
    return cmdline_run(*child->args, *child->program_folder);
}

class CommandLineTest : public ViewerTest {
protected:
    void SetUp() override {
        use_headless_sdl();
        reset_viewer_state();
    }

    // Makes the case's folder (the start folder, the program's folder, the reports), runs the
    // program from the start folder with Right as the first key (where the case's unreadable
    // paths are barred, when it has any), and checks the outcome. False when the case cannot
    // run barred here.
    bool check(const Case& c, int number) {
        SCOPED_TRACE(c.what);
        reset_viewer_state();
        const fs::path root = fs::path(dir.path()) / ("case" + std::to_string(number));
        fs::create_directories(root / "start");
        fs::create_directories(root / PROGRAM);
        for (const Report& report : c.reports)
            make_report(root, report);
        if (c.pipe) {
            EXPECT_TRUE(make_named_pipe((root / c.pipe).string()));
        }
        const auto before = snapshot(root); // while everything can still be read
        std::vector<std::unique_ptr<Barred>> barred;
        for (const auto& [path, mode] : c.barred)
            barred.push_back(std::make_unique<Barred>((root / path).string(), mode));
        const bool as_barred = !barred.empty();
        // The unprivileged user must reach the case's folder through the test's own temporary
        // folder (made for this user alone), or every barred case would be refused there and
        // not by the mode it sets.
        if (as_barred)
            fs::permissions(dir.path(),
                            fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(with_root(arg, root));
        const std::string program_folder =
            c.program_folder_known ? (root / PROGRAM).make_preferred().string() : std::string();
        ChildArgs child{&args, &program_folder};
        program = [&] {
            return as_barred ? run_barred(run_program_in_child, &child)
                             : cmdline_run(args, program_folder);
        };

        const size_t dialogs_before = dialogs.runs().size();
        fs::current_path(root / "start");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = run(one_per_frame({KEY_RIGHT}));
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        fs::current_path(dir.path());
        barred.clear();
        if (as_barred && status < 0)
            return false;

        EXPECT_EQ(status, c.status);
        expect_text(out, with_root(c.out, root), "standard output");
        expect_text(err, with_root(c.err, root), "standard error");
        if (!c.err.empty()) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        expect_viewer(c.shown, dialogs.runs().size() - dialogs_before);
        EXPECT_EQ(added(before, snapshot(root)), c.created);
        return true;
    }

    // Checks each case in turn, numbered from 0; false, after the first, when they cannot run
    // barred here.
    template <size_t N> bool check_all(const Case (&cases)[N]) {
        for (size_t number = 0; number < N; ++number)
            if (!check(cases[number], static_cast<int>(number)))
                return false;
        return true;
    }

    static void expect_text(const std::string& got, const std::string& wanted, const char* stream) {
        if (wanted.empty())
            EXPECT_EQ(got, "") << stream;
        else
            EXPECT_NE(got.find(wanted), std::string::npos) << stream << ": " << got;
    }

    // The viewer showed the report's instructions and, after Right, its first page; or it
    // never started: no dialog, no frame.
    void expect_viewer(const Report* shown, size_t dialog_runs) {
        if (!shown) {
            EXPECT_EQ(dialog_runs, 0u) << "a dialog was shown";
            EXPECT_TRUE(frames.empty()) << "the viewer ran";
            return;
        }
        EXPECT_EQ(dialog_runs, 1u);
        ASSERT_GE(frames.size(), 3u);
        const bool empty = shown == &NO_REPORT;
        EXPECT_TRUE(band_is(frames[1], empty ? 0 : page_colour(*shown, "instructions.tga")));
        EXPECT_TRUE(band_is(frames[2], empty ? 0 : page_colour(*shown, "page01.tga")));
    }
};

TEST_F(CommandLineTest, EachCommandLineGivesItsStatusOutputReportAndFolder) {
    // A row or two to a case (the formatter would spread each over a dozen lines): what, the
    // arguments, the reports made, the status, standard output and error, the report shown,
    // what was created.
    // clang-format off
    const Case cases[] = {
        // No argument: the start folder's report, else the installed one, else an empty one.
        {"no argument, data.vsk here", {}, {START_ARCHIVE, INSTALLED}, 0, "", "", &START_ARCHIVE,
         {}},
        {"no argument, only data/ here", {}, {START_LOOSE, INSTALLED}, 0, "", "", &START_LOOSE,
         {"start/data.vsk"}},
        {"no argument, nothing here", {}, {INSTALLED}, 0, "", "", &INSTALLED, {}},
        {"no argument, nothing here or installed", {}, {}, 0, "", "", &NO_REPORT,
         {"start/data.vsk"}},
        {"no argument, the program's folder unknown", {}, {INSTALLED}, 0, "", "", &NO_REPORT,
         {"start/data.vsk"}, false},
        // A report named: an archive file with its loose files beside it, or a folder.
        {"an archive elsewhere", {"../party/party.vsk"}, {PARTY, START_ARCHIVE, INSTALLED}, 0,
         "", "", &PARTY, {}},
        {"an archive by its whole path", {"@/party/party.vsk"}, {PARTY}, 0, "", "", &PARTY, {}},
        {"an archive here, named with a dash", {"--", "-dashed.vsk"}, {DASHED}, 0, "", "",
         &DASHED, {}},
        {"a folder with data.vsk", {"../folder"}, {FOLDER, START_ARCHIVE}, 0, "", "", &FOLDER, {}},
        {"a folder with only data/", {"@/loose/"}, {LOOSE}, 0, "", "", &LOOSE, {"loose/data.vsk"}},
        // Answers on standard output.
        {"--help", {"--help"}, {}, 0, "Usage: tarnholm [--tour[=SECONDS]] [REPORT]\n", "", nullptr,
         {}},
        {"--help names the options", {"--help"}, {}, 0, "\n  --capture OUT     makes a video",
         "", nullptr, {}},
        {"--help names the installed report", {"--help"}, {}, 0,
         "installed with the program: @/" + INSTALLED.folder + "\n", "", nullptr, {}},
        {"--help, the program's folder unknown", {"--help"}, {}, 0,
         "installed with the program: (none)\n", "", nullptr, {}, false},
        {"--help names the keys", {"--help"}, {}, 0, "\n  Escape          quit\n", "", nullptr, {}},
        {"--version", {"--version"}, {}, 0, "tarnholm ", "", nullptr, {}},
        // Refusals: one line, status 2, nothing shown or made.
        {"a REPORT that is not there", {"missing.vsk"}, {}, 2, "",
         "tarnholm: 'missing.vsk': no such file or folder\n", nullptr, {}},
        {"an empty REPORT", {""}, {}, 2, "", "tarnholm: '': no such file or folder\n", nullptr, {}},
        {"a path through an archive", {"../party/party.vsk/x"}, {PARTY}, 2, "",
         "'../party/party.vsk/x': no such file or folder", nullptr, {}},
        {"a folder without a report", {"../prefix/bin"}, {}, 2, "",
         "'../prefix/bin': holds no report, neither data.vsk nor data/", nullptr, {}},
        {"an unknown option", {"--bogus"}, {START_ARCHIVE}, 2, "",
         "tarnholm: unknown option '--bogus' (tarnholm --help shows the usage)\n", nullptr, {}},
        {"a short option", {"-h"}, {}, 2, "", "unknown option '-h'", nullptr, {}},
        {"an unknown option after a REPORT", {"../party/party.vsk", "--full"}, {PARTY}, 2, "",
         "unknown option '--full'", nullptr, {}},
        {"a second REPORT", {"../party/party.vsk", "../folder"}, {PARTY, FOLDER}, 2, "",
         "one argument at most, but '../folder' is a second", nullptr, {}},
        {"--help with --version", {"--help", "--version"}, {}, 2, "",
         "one argument at most, but '--version' is a second", nullptr, {}},
        {"a line break in a REPORT", {"two\nlines"}, {}, 2, "",
         "'two?lines': no such file or folder", nullptr, {}},
        // The tour: the reader's first key (Right here) takes over and acts as usual.
        {"--tour", {"--tour", "../party/party.vsk"}, {PARTY}, 0, "", "", &PARTY, {}},
        {"--tour=SECONDS", {"--tour=2.5", "--", "../party/party.vsk"}, {PARTY}, 0, "", "", &PARTY,
         {}},
        {"--tour 8 names the REPORT 8", {"--tour", "8"}, {}, 2, "",
         "tarnholm: '8': no such file or folder\n", nullptr, {}},
        {"--tour= without seconds", {"--tour="}, {}, 2, "",
         "--tour=SECONDS takes a number of seconds from 0.1 to 3600, not ''", nullptr, {}},
        {"--tour=abc", {"--tour=abc"}, {}, 2, "", "from 0.1 to 3600, not 'abc'", nullptr, {}},
        {"--tour=0.05, too short", {"--tour=0.05"}, {}, 2, "", "not '0.05'", nullptr, {}},
        {"--tour=3601, too long", {"--tour=3601"}, {}, 2, "", "not '3601'", nullptr, {}},
        {"--tour twice", {"--tour", "--tour=3"}, {}, 2, "",
         "tarnholm: '--tour' is given twice (tarnholm --help shows the usage)\n", nullptr, {}},
        {"--help=x", {"--help=x"}, {}, 2, "", "'--help' takes no value", nullptr, {}},
        // The capture's options: refused before any work, without creating anything.
        {"--capture without a file", {"--capture"}, {}, 2, "",
         "'--capture' needs a video file's name", nullptr, {}},
        {"--capture= without a file", {"--capture="}, {}, 2, "",
         "'--capture' needs a video file's name", nullptr, {}},
        {"--keys without --capture", {"--keys", "keys.txt"}, {}, 2, "",
         "--keys goes with --capture", nullptr, {}},
        {"--size without --capture", {"--size=1920x1080"}, {}, 2, "",
         "--size goes with --capture", nullptr, {}},
        {"--lossless without --capture", {"--lossless"}, {}, 2, "",
         "--lossless goes with --capture", nullptr, {}},
        {"--lossless=yes", {"--capture", "a.mkv", "--lossless=yes"}, {}, 2, "",
         "'--lossless' takes no value", nullptr, {}},
        {"--tour with --keys", {"--capture", "a.mp4", "--tour", "--keys=k.txt"}, {}, 2, "",
         "--tour and --keys exclude each other", nullptr, {}},
        {"--capture twice", {"--capture", "a.mp4", "--capture=b.mp4"}, {}, 2, "",
         "'--capture' is given twice", nullptr, {}},
        {"an odd --size", {"--capture", "a.mp4", "--size", "1919x1080"}, {}, 2, "",
         "--size takes WIDTHxHEIGHT in even numbers from 320x240 to 7680x4320, not '1919x1080'",
         nullptr, {}},
        {"a --size too small", {"--capture", "a.mp4", "--size=318x240"}, {}, 2, "",
         "not '318x240'", nullptr, {}},
        {"a --size too large", {"--capture", "a.mp4", "--size=7682x4320"}, {}, 2, "",
         "not '7682x4320'", nullptr, {}},
        {"a --size that is no size", {"--capture", "a.mp4", "--size=big"}, {}, 2, "",
         "not 'big'", nullptr, {}},
        {"--capture with a REPORT that is not there", {"--capture", "a.mp4", "missing.vsk"}, {},
         2, "", "'missing.vsk': no such file or folder", nullptr, {}},
        {"a key list that is not there", {"--capture", "a.mp4", "--keys", "keys.txt"}, {}, 2, "",
         "'@/start/keys.txt': cannot be read", nullptr, {}},
        {"a key list that is a folder", {"--capture", "a.mp4", "--keys", "../folder"}, {FOLDER},
         2, "", "folder': cannot be read", nullptr, {}},
    };
    // clang-format on
    check_all(cases);
}

// The video file --capture names is checked before any work: its kind by its name, its folder.
TEST_F(CommandLineTest, CaptureVideoFilesAreCheckedFirst) {
    // clang-format off
    const Case cases[] = {
        {"an extension FFmpeg does not know", {"--capture", "a.xyz"}, {}, 2, "",
         "/start/a.xyz': FFmpeg knows no file ending in '.xyz'", nullptr, {}},
        {"a name without an extension", {"--capture", "video"}, {}, 2, "",
         "/start/video': a video file's name ends in its kind, such as .mp4, .mkv or .webm",
         nullptr, {}},
        {"an extension of no video file", {"--capture", "a.png"}, {}, 2, "",
         "/start/a.png': '.png' is not a video file", nullptr, {}},
        {"--lossless into MP4", {"--capture", "a.mp4", "--lossless"}, {}, 2, "",
         "--lossless writes Matroska: the file's name ends in .mkv, not in '.mp4'", nullptr, {}},
        {"a folder that is not there", {"--capture", "nowhere/a.mp4"}, {}, 2, "",
         "/start/nowhere': no such folder", nullptr, {}},
        {"a video file that is a folder", {"--capture", "../folder.mkv"}, {{"folder.mkv", ""}}, 2,
         "", "/folder.mkv': is a folder", nullptr, {}},
        {"line breaks in the name and its extension", {"--capture", "a\nb.x\ny"}, {}, 2, "",
         "/start/a?b.x?y': FFmpeg knows no file ending in '.x?y'", nullptr, {}},
    };
    // clang-format on
    check_all(cases);
}

// What the user may not read is refused before anything is shown.
TEST_F(CommandLineTest, ReportsThatCannotBeReadAreRefused) {
    // clang-format off
    const Case cases[] = {
        {"an unreadable archive", {"../party/party.vsk"}, {PARTY}, 2, "",
         "'../party/party.vsk': cannot be read", nullptr, {}, true, {{"party/party.vsk", 0200}}},
        {"a folder that cannot be listed", {"../folder"}, {FOLDER}, 2, "",
         "'../folder': cannot be read", nullptr, {}, true, {{"folder", 0311}}},
        {"a folder whose archive cannot be read", {"../folder"}, {FOLDER}, 2, "",
         "'" + joined("../folder", "data.vsk") + "': cannot be read", nullptr, {}, true,
         {{"folder/data.vsk", 0200}}},
    };
    // clang-format on
    if (!check_all(cases))
        GTEST_SKIP() << "cannot run unprivileged here";
}

// Where the capture may not write its video or read its key list, it refuses before anything
// is shown.
TEST_F(CommandLineTest, CaptureFilesThatCannotBeWrittenOrReadAreRefused) {
    // clang-format off
    const Case cases[] = {
        {"a video into a folder nobody may write", {"--capture", "../prefix/bin/a.mp4"}, {}, 2,
         "", "/prefix/bin': cannot be written", nullptr, {}, true,
         {{"prefix/bin", 0555}}},
        {"a video file nobody may write", {"--capture", "../folder/data.mkv", "../party/party.vsk"},
         {FOLDER, PARTY, {"folder", "data.mkv"}}, 2, "", "/folder/data.mkv': cannot be written",
         nullptr, {}, true, {{"folder", 0777}, {"folder/data.mkv", 0444}}},
        {"a key list nobody may read", {"--capture", "a.mp4", "--keys", "../party/party.vsk"},
         {PARTY}, 2, "", "/party/party.vsk': cannot be read", nullptr, {}, true,
         {{"party/party.vsk", 0200}}},
    };
    // clang-format on
    if (!check_all(cases))
        GTEST_SKIP() << "cannot run unprivileged here";
}

// A folder that may be listed but not entered, so its archive cannot even be looked at.
TEST_F(CommandLineTest, AFolderThatCannotBeEnteredIsRefused) {
    const Case c = {"a folder that cannot be entered",
                    {"../folder"},
                    {FOLDER},
                    2,
                    "",
                    "'" + joined("../folder", "data.vsk") + "': cannot be read",
                    nullptr,
                    {},
                    true,
                    {{"folder", 0644}}};
    if (!check(c, 0))
        GTEST_SKIP() << "cannot run unprivileged here";
}

TEST_F(CommandLineTest, ANamedPipeIsRefused) {
    const Case c = {"a named pipe",
                    {"../pipe"},
                    {},
                    2,
                    "",
                    "'../pipe': neither a folder nor a report archive",
                    nullptr,
                    {},
                    true,
                    {},
                    "pipe"};
    check(c, 0);
}

} // namespace
