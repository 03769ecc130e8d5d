// Runs of the report tool on folders made here: bad input of every kind (links out of the
// folder, special files, files past their kind's size, pictures that are no JPEG or PNG or
// need too much, text that is not UTF-8) gives one line naming the file (and line), status 1
// and no archive, and an existing archive survives a failed run untouched; links inside the
// folder work; the same folder built twice gives the same bytes.
#include "tests/tools/tarnholm-make/report_folder.h"
#include "tools/tarnholm-make/make_build.h"
#include "tools/tarnholm-make/make_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A small good folder: two pages, one with a photo, two photographs, one song.
void write_good_folder(const std::string& folder) {
    put(folder, "report.txt",
        "title: Small Party\ndates: today\n\n# One\nphoto: art/a.jpg\n\nSome *text*.\n\n"
        "# Two\nMore text.\n");
    put(folder, "art/a.jpg", marked_jpeg(120, 80));
    put(folder, "photos/a.jpg", marked_jpeg(320, 240));
    put(folder, "photos/b.png", marked_png(400, 225));
    put(folder, "songs/one.mod", protracker_song("one"));
}

// The status starts at -1, which no test expects, so a result that was never filled in cannot pass
// for a finished run.
struct RunResult {
    int status = -1;
    std::string progress;
    std::string messages;
};

// Runs the tool in this process. With an empty output the archive lands in the folder itself as
// data.vsk, which is where the tests below look for it.
RunResult make(const std::string& folder, const std::string& output = "", bool dry_run = false,
               const std::string& sheet = "") {
    // Two separate captures, because the tests check them apart: an empty progress proves that a
    // target was refused before the folder was read, while the messages carry the failure line.
    const CapturedStream progress, messages;
    RunResult result;
    result.status = make_report({folder, output, TARNHOLM_DEJAVU_DIR, sheet, dry_run},
                                progress.stream(), messages.stream());
    result.progress = progress.text();
    result.messages = messages.text();
    return result;
}

// Every name under the folder, links as links.
std::set<std::string> files_under(const std::string& folder) {
    // An ordered set does not depend on the order in which the file system lists entries, so two
    // listings compare with ==. It holds names alone; a test that cares about contents compares
    // the bytes itself.
    std::set<std::string> names;
    // The iterator does not enter folders through links by default, so a link out of the folder
    // adds its own name and nothing from behind it.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.insert(e.path().lexically_relative(folder).string());
    return names;
}

// The message's last line (the failure; warnings come before it).
std::string failure_line(const std::string& messages) {
    // The newlines at the end have to go first, or rfind would find the final one and return an
    // empty line. "warning\nfailure\n" becomes "warning\nfailure", the last newline is at 7, and
    // the text from 8 on is "failure". A text without a newline is returned whole.
    std::string text = messages;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// A file of the given size that takes no room on the disk.
void sparse_file(const std::string& path, uintmax_t size) {
    fs::create_directories(fs::path(path).parent_path());
    // resize_file works on an existing file, so an empty one is written first; the part added by
    // the resize reads as zeros.
    write_file(path, std::string());
    fs::resize_file(path, size);
}

void replace_by_link(const std::string& link, const std::string& target) {
    // remove_all and not remove, since the name to be replaced may be a folder with files in it,
    // such as art, songs or photos.
    fs::remove_all(link);
    fs::create_directories(fs::path(link).parent_path());
    // The target is stored as given. A relative one is resolved from the folder that holds the
    // link, not from the working folder: photos/a.jpg needs "../art/b.jpg" to reach art/b.jpg.
    fs::create_symlink(target, link);
}

// A JPEG with bytes the decoder skips between two of its segments, and a JFIF version 3.0: a
// camera's kind of flaw that leaves every pixel whole.
std::vector<uint8_t> jpeg_with_harmless_flaws(int width, int height) {
    std::vector<uint8_t> jpeg = marked_jpeg(width, height);
    jpeg[11] = 3; // the JFIF segment's major version, right after its "JFIF\0"
    // Bytes 4 and 5 hold the segment's length, high byte first, and that length counts its own two
    // bytes. A length of 16 puts the next segment at 4 + 16 = 20.
    const size_t after_jfif = 4 + (jpeg[4] << 8 | jpeg[5]);
    // None of the three bytes is 0xff, so none can be taken for the start of a marker, and the
    // decoder goes on to the real one after them.
    jpeg.insert(jpeg.begin() + static_cast<ptrdiff_t>(after_jfif), {0x00, 0x12, 0x34});
    return jpeg;
}

// One row of a table: how to spoil a fresh good folder and the failure line that must follow.
// expect_one_line_each runs the rows.
struct BadFolder {
    const char* what;
    // Spoils the good folder; outside is a folder beside it, for links that leave it.
    std::function<void(const std::string& folder, const std::string& outside)> spoil;
    // After "tarnholm-make: ", with {F} for the folder and {O} for the outside folder.
    std::string message;
    // Set where the line ends in words or figures that the test does not pin down; then just the
    // beginning is compared.
    bool prefix_only; // the message goes on with the library's own reason
};

std::string filled(std::string text, const std::string& folder, const std::string& outside) {
    // Both marks are three characters long, which is the 3 in the replace below. The search
    // restarts at the beginning after each replacement, so a path that itself contained a mark
    // would keep the loop going for ever.
    for (const auto& [mark, value] : {std::pair{"{F}", folder}, std::pair{"{O}", outside}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 3, value);
    return text;
}

using Folders = const std::string&;

// Each case's run fails with status 1 and its one line, and leaves the folder as it was.
template <size_t N> void expect_one_line_each(const BadFolder (&cases)[N]) {
    for (const BadFolder& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case, so that what one case spoils cannot reach the next.
        TempDir dir, beside;
        const std::string folder = dir.path();
        // The tool names a link's target by its resolved path, so the expected path must be
        // resolved too, in case the temporary folder is itself reached through a link. The report
        // folder stays as given, because messages name it that way.
        const std::string outside = fs::canonical(beside.path()).string();
        write_good_folder(folder);
        c.spoil(folder, outside);
        // Listed after the spoiling and before the run, so that the comparison at the end shows
        // just what the run added or removed.
        const std::set<std::string> before = files_under(folder);
        const RunResult run = make(folder);
        EXPECT_EQ(run.status, 1);
        const std::string expected = "tarnholm-make: " + filled(c.message, folder, outside);
        const std::string line = failure_line(run.messages);
        if (c.prefix_only)
            EXPECT_EQ(line.substr(0, expected.size()), expected) << line;
        else
            EXPECT_EQ(line, expected);
        // Comparing all names catches a half-written temporary file as well as a data.vsk.
        EXPECT_EQ(files_under(folder), before) << "the failed run left a file behind";
    }
}

TEST(MakeRuns, BadInputGivesOneLineStatusOneAndNoArchive) {
    // The sizes are chosen just past a limit or to reach one check and not another. 3 << 19 bytes
    // are 1.5 MiB, and 65 << 20 are 65 MiB. 12000 x 10000 is 120 million pixels, over the 100
    // million; 9000 x 9000 is 81 million and passes that check, but 16 bits in four channels make
    // 8 bytes a pixel, 648 million bytes, so it fails on memory.
    const BadFolder cases[] = {
        {"no report.txt", [](Folders f, Folders) { fs::remove(f + "/report.txt"); },
         "{F}/report.txt: no such file", false},
        {"an unknown header key",
         [](Folders f, Folders) { put(f, "report.txt", "title: T\nsize: big\n"); },
         "report.txt:2: unknown header key 'size'", true},
        {"a photo: naming a missing file", [](Folders f, Folders) { fs::remove(f + "/art/a.jpg"); },
         "report.txt:5: the photo 'art/a.jpg' is not in the folder", false},
        {"a photo: outside the folder",
         [](Folders f, Folders) { put(f, "report.txt", "title: T\n# One\nphoto: ../a.jpg\n"); },
         "report.txt:3: the photo '../a.jpg' is not a file inside the folder", false},
        {"a page whose text does not fit",
         [](Folders f, Folders) {
             std::string text = "title: T\n# Long\n";
             // Fourteen one-line paragraphs are 5 lines too many, and the sixteen in the text
             // tests are 8 too many: two more paragraphs cost three lines, so the gaps between
             // paragraphs count as well.
             for (int i = 0; i < 14; ++i)
                 text += "One short paragraph.\n\n";
             put(f, "report.txt", text);
         },
         "report.txt:2: the text of page 1 \"Long\" is 5 lines too long", false},
        // What each kind of file may hold.
        {"a text file past its limit",
         [](Folders f, Folders) { sparse_file(f + "/credits.txt", 3 << 19); },
         "{F}/credits.txt: 1.5 MiB, more than the 1.0 MiB a text file may hold", false},
        {"a picture past its limit",
         [](Folders f, Folders) { sparse_file(f + "/photos/b.png", uintmax_t{65} << 20); },
         "{F}/photos/b.png: 65 MiB, more than the 64 MiB a picture may hold", false},
        {"a song past its limit",
         [](Folders f, Folders) { sparse_file(f + "/songs/one.mod", uintmax_t{80} << 20); },
         "{F}/songs/one.mod: 80 MiB, more than the 64 MiB a song may hold", false},
        // Pictures by their signature, and their size and memory.
        {"a photograph that is a Targa",
         [](Folders f, Folders) {
             // Sixteen pixels for a 4 x 4 picture. A Targa has no signature at its start, so the
             // message can say only what the file is not; the GIF in the next case is named by its
             // kind.
             const std::vector<uint32_t> pixels(16, 0xff2040e0u);
             put(f, "photos/a.jpg", tga_encode(4, 4, 24, pixels.data()));
         },
         "{F}/photos/a.jpg: neither a JPEG nor a PNG (by its first bytes)", false},
        {"a photograph that is a GIF",
         [](Folders f, Folders) { put(f, "photos/a.jpg", gif_start()); },
         "{F}/photos/a.jpg: a GIF picture, not a JPEG or a PNG", false},
        {"a photograph cut short",
         [](Folders f, Folders) {
             std::vector<uint8_t> jpeg = marked_jpeg(320, 240);
             // Half the file keeps the signature and the headers, so the picture is accepted as a
             // JPEG and fails later, while its pixels are decoded.
             jpeg.resize(jpeg.size() / 2);
             put(f, "photos/a.jpg", jpeg);
         },
         "{F}/photos/a.jpg: a damaged JPEG (", true},
        {"a photograph larger than any camera makes",
         [](Folders f, Folders) { put(f, "photos/b.png", png_header_saying(12000, 10000, 8, 2)); },
         "{F}/photos/b.png: 12000 x 10000 pixels, more than the 100 million a picture may have",
         false},
        {"a photograph that takes more memory than a picture may",
         [](Folders f, Folders) { put(f, "photos/b.png", png_header_saying(9000, 9000, 16, 6)); },
         "{F}/photos/b.png: 9000 x 9000 pixels that take ", true},
        {"a photograph of more scans than a JPEG needs",
         [](Folders f, Folders) {
             JpegCoding coding;
             // A block has 64 coefficients, so with three components a scan for each goes well
             // past 100, even in a picture of 64 x 64.
             coding.scan_per_coefficient = true;
             put(f, "photos/a.jpg",
                 jpeg_encode_as(64, 64, 3, coding, marked_pixels(64, 64, false).data()));
         },
         "{F}/photos/a.jpg: a JPEG of more than 100 scans", false},
        {"39 photographs",
         [](Folders f, Folders) {
             // 37 more beside a.jpg and b.png make 39, one past the 38 the gallery holds. The
             // numbered names do not collide with those two.
             for (int n = 1; n <= 37; ++n)
                 put(f, "photos/" + std::to_string(n) + ".jpg", marked_jpeg(8, 8));
         },
         "{F}/photos: 39 photographs; the gallery holds 38", false},
        {"a song that is not a module",
         [](Folders f, Folders) { put(f, "songs/one.mod", std::string("no music here")); },
         "{F}/songs/one.mod: libopenmpt cannot read it as a module (", true},
        {"four songs",
         [](Folders f, Folders) {
             // Numbers 2 to 4 add three songs to one.mod, which makes four, one too many.
             for (int n = 2; n <= 4; ++n)
                 put(f, "songs/" + std::to_string(n) + ".mod", protracker_song("x"));
         },
         "{F}/songs: 4 songs; the report plays 3", false},
        {"a background of the wrong size",
         [](Folders f, Folders) { put(f, "background.png", marked_png(640, 480)); },
         "{F}/background.png: 640 x 480, not 800 x 600", false},
        {"photos: keep with a PNG",
         [](Folders f, Folders) { put(f, "report.txt", "title: T\nphotos: keep\n# One\n"); },
         "{F}/photos/b.png: not a JPEG, and 'photos: keep' stores the files as they are", false},
        {"photos: keep with a JPEG cut short, checked at an eighth of its size",
         [](Folders f, Folders) {
             put(f, "report.txt", "title: T\nphotos: keep\n# One\n");
             // The PNG has to go, because 'photos: keep' refuses it with a message of its own, as
             // the case above shows, and this case is about the JPEG.
             fs::remove(f + "/photos/b.png");
             std::vector<uint8_t> jpeg = marked_jpeg(1600, 1200);
             // Three quarters of the file leave the headers and most of the picture in place, so
             // the damage shows only if the check reads the data to its end, even at an eighth of
             // the size, 200 x 150.
             jpeg.resize(jpeg.size() * 3 / 4);
             put(f, "photos/a.jpg", jpeg);
         },
         "{F}/photos/a.jpg: a damaged JPEG (Premature end of JPEG file)", false},
        // Text and names.
        {"credits.txt in Latin-1",
         [](Folders f, Folders) {
             put(f, "credits.txt", std::string("Words: us\nMusic: Andr\xe9\n"));
         },
         "credits.txt:2: not UTF-8 (the byte 0xe9 in column 12): save the file as UTF-8", false},
    };
    expect_one_line_each(cases);
}

// Links that leave the folder, go round or lead nowhere, and files that are none, named as
// only POSIX folders can name them.
TEST(MakeRuns, LinksAndSpecialFilesGiveOneLineStatusOneAndNoArchive) {
    const BadFolder cases[] = {
        {"credits.txt a link out of the folder",
         [](Folders f, Folders o) {
             // The target must exist, or the run would report a link to nothing, as in the song's
             // case below.
             put(o, "secret.txt", std::string("Password: hunter2\n"));
             replace_by_link(f + "/credits.txt", o + "/secret.txt");
         },
         "{F}/credits.txt: a link out of the report folder, to {O}/secret.txt", false},
        {"a photo: through a folder link out of the folder",
         [](Folders f, Folders o) {
             put(o, "a.jpg", marked_jpeg(120, 80));
             // Here the link is the folder, not the file: art/a.jpg looks like an ordinary path in
             // the report, and following it shows that it ends outside.
             replace_by_link(f + "/art", o);
         },
         "report.txt:5: art/a.jpg: a link out of the report folder, to {O}/a.jpg", false},
        {"a photograph a link out of the folder",
         [](Folders f, Folders o) {
             put(o, "big.png", marked_png(8, 8));
             replace_by_link(f + "/photos/b.png", o + "/big.png");
         },
         "{F}/photos/b.png: a link out of the report folder, to {O}/big.png", false},
        {"songs/ a link out of the folder",
         [](Folders f, Folders o) {
             put(o, "one.mod", protracker_song("one"));
             replace_by_link(f + "/songs", o);
         },
         "{F}/songs: a link out of the report folder, to {O}", false},
        {"a song a link to nothing",
         [](Folders f, Folders) { replace_by_link(f + "/songs/one.mod", "gone.mod"); },
         "{F}/songs/one.mod: a link to nothing (gone.mod)", false},
        {"report.txt a link that goes round",
         [](Folders f, Folders) {
             // report.txt leads to again.txt and that back to report.txt, so following them never
             // ends and the system gives up with the error quoted in the message.
             replace_by_link(f + "/report.txt", "again.txt");
             fs::create_symlink("report.txt", f + "/again.txt");
         },
         "{F}/report.txt: cannot follow its links (Too many levels of symbolic links)", false},
        {"a pipe among the photographs",
         [](Folders f, Folders) {
             // The name must be free before a pipe can be made under it. Opening a pipe for
             // reading waits for a writer, so a tool that opened it before looking at its type
             // would hang here instead of failing.
             fs::remove(f + "/photos/b.png");
             // The assertion returns from this lambda only; the case's run still follows and is
             // checked.
             ASSERT_TRUE(make_named_pipe(f + "/photos/b.png"));
         },
         "{F}/photos/b.png: a pipe, not a regular file", false},
        {"photos/ a file", [](Folders f, Folders) { replace_by_link(f + "/photos", "report.txt"); },
         "{F}/photos: not a folder", false},
        {"a photograph's name with control characters",
         [](Folders f, Folders) {
             fs::remove(f + "/photos/a.jpg");
             // The name holds an escape character and a tab. The message must show them as the
             // visible text \x1b and \t, or printing it would send the control sequence to the
             // terminal. The contents are no picture, so that this file is the one named.
             put(f, "photos/\x1b[2Jred\tone.jpg", std::string("text"));
         },
         "{F}/photos/\\x1b[2Jred\\tone.jpg: neither a JPEG nor a PNG (by its first bytes)", false},
    };
    expect_one_line_each(cases);
}

TEST(MakeRuns, HarmlessJpegFlawsAreFine) {
    TempDir dir;
    write_good_folder(dir.path());
    put(dir.path(), "photos/a.jpg", jpeg_with_harmless_flaws(320, 240));
    const RunResult run = make(dir.path());
    EXPECT_EQ(run.status, 0) << run.messages;
    // Both photographs are counted, so the flawed one was used and not left out with a warning.
    EXPECT_NE(run.progress.find("photos    2/38\n"), std::string::npos) << run.progress;
    EXPECT_TRUE(fs::is_regular_file(dir.file("data.vsk")));
}

TEST(MakeRuns, LinksInsideTheFolderAreFine) {
    TempDir dir;
    write_good_folder(dir.path());
    const std::string f = dir.path();
    // A photograph, the credits and the songs' folder each a link to elsewhere in the folder.
    put(f, "art/b.jpg", marked_jpeg(320, 240));
    // The target is relative to photos/, where the link lies.
    replace_by_link(f + "/photos/a.jpg", "../art/b.jpg");
    put(f, "texts/credits.txt", std::string("Words: us\n"));
    replace_by_link(f + "/credits.txt", "texts/credits.txt");
    // The songs' folder gets a new name and the old name becomes a link to it, so a link to a
    // folder is followed too, not just a link to a file.
    fs::rename(f + "/songs", f + "/music");
    fs::create_symlink("music", f + "/songs");
    const RunResult run = make(f);
    EXPECT_EQ(run.status, 0) << run.messages;
    // The progress counts show that the linked files were read: the one credit line comes through
    // the credits link, and the song below through the linked folder.
    EXPECT_NE(run.progress.find("text      2/11 pages, 1 credits\n"), std::string::npos)
        << run.progress;
    EXPECT_NE(run.progress.find("photos    2/38\n"), std::string::npos) << run.progress;
    EXPECT_NE(run.progress.find("songs     1/3\n"), std::string::npos) << run.progress;
    EXPECT_TRUE(fs::is_regular_file(dir.file("data.vsk")));
}

TEST(MakeRuns, AFailedRunKeepsTheArchiveThatWasThere) {
    TempDir dir;
    write_good_folder(dir.path());
    const std::string archive = dir.file("data.vsk");
    // The first run must succeed, since the rest of the test is about the archive it leaves.
    ASSERT_EQ(make(dir.path()).status, 0);
    const std::vector<uint8_t> good = read_file(archive);
    put(dir.path(), "photos/a.jpg", std::string("broken"));
    // This listing already includes data.vsk, so an equal one after the failed run means that
    // nothing was removed and nothing added.
    const std::set<std::string> before = files_under(dir.path());
    EXPECT_EQ(make(dir.path()).status, 1);
    // The names alone would not show an archive that was overwritten in place, so the bytes are
    // compared too.
    EXPECT_EQ(read_file(archive), good);
    EXPECT_EQ(files_under(dir.path()), before);
}

TEST(MakeRuns, TheSameFolderGivesTheSameBytesDatedBySourceDateEpoch) {
    TempDir dir;
    write_good_folder(dir.path());
    // This is midnight UTC at the start of the day, so a date taken in a time zone west of it
    // would come out as 30 April and fail below.
    set_env("SOURCE_DATE_EPOCH", "1714521600"); // 1 May 2024
    const RunResult first = make(dir.path(), dir.file("first.vsk"));
    // first.vsk already lies in the folder when this run reads it; equal bytes show that a stray
    // file there does not change the archive.
    const RunResult second = make(dir.path(), dir.file("second.vsk"));
    // Cleared before the first ASSERT, which would leave the function at once on a failure and let
    // the date reach later tests.
    set_env("SOURCE_DATE_EPOCH", nullptr);
    ASSERT_EQ(first.status, 0) << first.messages;
    ASSERT_EQ(second.status, 0) << second.messages;
    const std::vector<uint8_t> bytes = read_file(dir.file("first.vsk"));
    EXPECT_EQ(bytes, read_file(dir.file("second.vsk")));
    // Guards the indexing below, which reads up to byte 15.
    ASSERT_GE(bytes.size(), 20u);
    // The year is two bytes, low byte first: 2024 is 0x07e8, stored as 0xe8 0x07.
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 2024); // the header's first date
    EXPECT_EQ(bytes[14], 4);                     // May, counted from 0
    EXPECT_EQ(bytes[15], 1);
}

// The archive is written as vsk pack writes it: through a link, keeping the mode of the file it
// replaces.
TEST(MakeOutput, ThroughALinkWithItsModeKept) {
    TempDir dir, out;
    write_good_folder(dir.path());
    write_file(out.file("real.vsk"), std::string("old"));
    // Reading and writing for the owner alone is narrower than the mode new files usually get, so
    // a replacement that did not take over the old mode would show.
    fs::permissions(out.file("real.vsk"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.vsk", out.file("link.vsk"));
    const RunResult linked = make(dir.path(), out.file("link.vsk"));
    ASSERT_EQ(linked.status, 0) << linked.messages;
    // Renaming a finished file onto the link's own path would turn the link into a regular file;
    // it must still be a link, with the new archive behind it.
    EXPECT_TRUE(fs::is_symlink(out.file("link.vsk")));
    EXPECT_EQ(fs::status(out.file("real.vsk")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<uint8_t> archive = read_file(out.file("real.vsk"));
    // The file held "old" before, so these eight bytes show that the archive reached the link's
    // target.
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 8), "[VESSKO]");
}

// A target that cannot be written is refused before any work.
TEST(MakeOutput, ATargetThatCannotBeWrittenIsRefusedFirst) {
    TempDir dir, out;
    write_good_folder(dir.path());
    const struct {
        std::string target;
        std::string message;
    } refused[] = {
        {out.path(), ": cannot replace a folder (Is a directory)"},
        {out.file("missing/out.vsk"),
         ": cannot make a file in its folder (No such file or directory)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.target);
        const RunResult run = make(dir.path(), r.target);
        EXPECT_EQ(run.status, 1);
        // The whole text is compared, not just its last line, so no warning may come before the
        // refusal.
        EXPECT_EQ(run.messages, "tarnholm-make: " + r.target + r.message + "\n");
        EXPECT_EQ(run.progress, "") << "the folder was read before the target was checked";
    }
}

TEST(MakeOutput, ADryRunWritesOnlyTheSheetAndASheetThatCannotBeWrittenIsRefusedFirst) {
    TempDir dir, out;
    write_good_folder(dir.path());
    const RunResult dry = make(dir.path(), "", true, out.file("sheet.png"));
    ASSERT_EQ(dry.status, 0) << dry.messages;
    EXPECT_FALSE(fs::exists(dir.file("data.vsk")));
    const std::vector<uint8_t> png = read_file(out.file("sheet.png"));
    ASSERT_GE(png.size(), 8u);
    // A PNG begins with the byte 0x89, and the letters follow as bytes 1 to 3.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_NE(dry.progress.find("checked   no archive written (--dry-run): "), std::string::npos)
        << dry.progress;

    // This is no dry run, so an archive would be due; the sheet's bad target must stop the run
    // before that, which the last check confirms.
    const RunResult refused = make(dir.path(), "", false, out.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.messages,
              "tarnholm-make: " + out.path() + ": cannot replace a folder (Is a directory)\n");
    EXPECT_EQ(refused.progress, "");
    EXPECT_FALSE(fs::exists(dir.file("data.vsk")));
}

// A run where what is barred is barred (run_barred), whose failure line must be the expected
// one.
struct BarredRun {
    std::string folder;
    bool dry_run;
    std::string expected;
};

// Run through run_barred, which hands its result back to the test: 0 for the expected failure, 2
// for anything else. Negative values are left to run_barred for the case that the run could not be
// made.
int fails_as_expected(void* context) {
    const auto* c = static_cast<const BarredRun*>(context);
    const RunResult run = make(c->folder, "", c->dry_run);
    if (run.status == 1 && failure_line(run.messages) == c->expected)
        return 0;
    // The test sees just the number, so what the run really said is printed here.
    std::fprintf(stderr, "status %d, %s\n", run.status, run.messages.c_str());
    return 2;
}

// The good folder, readable by every user but for what the test bars.
void write_shared_folder(const TempDir& dir) {
    write_good_folder(dir.path());
    // Folders need the execute bit to be entered, files do not. Nobody but the owner may write,
    // which the test of the unwritable folder relies on.
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        chmod(e.path().string().c_str(), fs::is_directory(e) ? 0755 : 0644);
    // The iterator gives what lies under the folder but not the folder itself, so it needs its own
    // call.
    chmod(dir.path().c_str(), 0755);
}

TEST(MakeRunsBarred, AnUnreadablePhotosFolderIsNamed) {
    TempDir dir;
    write_shared_folder(dir);
    // A dry run, because the unprivileged user cannot write an archive in this folder and that
    // refusal would come before the one about photos/.
    const BarredRun run{dir.path(), true,
                        "tarnholm-make: " + dir.file("photos") +
                            ": cannot be read (Permission denied)"};
    int status = 0;
    {
        // photos lives in a block of its own, so that it ends before the folder is removed; status
        // is declared outside to outlast it.
        const Barred photos(dir.file("photos"), 0);
        status = run_barred(fails_as_expected, const_cast<BarredRun*>(&run));
    }
    if (status < 0)
        GTEST_SKIP() << "cannot run unprivileged here";
    EXPECT_EQ(status, 0);
}

TEST(MakeRunsBarred, AFolderNoArchiveCanBeWrittenInIsNamed) {
    TempDir dir;
    write_shared_folder(dir);
    // No dry run this time: the target has to be checked, and mode 0755 lets the unprivileged user
    // read the folder but not make a file in it.
    const BarredRun run{dir.path(), false,
                        "tarnholm-make: " + dir.file("data.vsk") +
                            ": cannot make a file in its folder (Permission denied)"};
    const int status = run_barred(fails_as_expected, const_cast<BarredRun*>(&run));
    if (status < 0)
        GTEST_SKIP() << "cannot run unprivileged here";
    EXPECT_EQ(status, 0);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by a macro, Clang by __has_feature. The second is tested in a
// nested #if, because a preprocessor that does not know it could not parse it in the same
// condition.
#define MAKE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAKE_TEST_SANITIZED 1
#endif
#endif

// A run in a child process under a data limit: its status, and its failure line in *line.
struct LimitedRun {
    std::string folder;
    std::string output;
    std::string messages_file;
};

// The child's memory is not shared with the test, so the messages go through a file and just the
// status is returned. Status 3 means that the streams could not be opened, apart from the 0 and 1
// the tests expect of the tool.
int run_limited_make(void* context) {
    const auto* c = static_cast<const LimitedRun*>(context);
    FILE* progress = open_null_stream();
    FILE* messages = std::fopen(c->messages_file.c_str(), "w");
    if (!progress || !messages)
        return 3;
    const int status =
        make_report({c->folder, c->output, TARNHOLM_DEJAVU_DIR, "", false}, progress, messages);
    // Closing writes out what is still buffered, before the function returns and the parent reads
    // the file.
    std::fclose(messages);
    return status;
}

// Photographs as large as a camera's, of a size whose inflating takes about 390 MB each; eight
// workers decoding four at once would take 1.6 GB.
class MakeMemory : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(MAKE_TEST_SANITIZED)
        // A skip in SetUp returns from it and also keeps the test's body from running, so the
        // large picture is never made.
        GTEST_SKIP() << "AddressSanitizer's shadow memory cannot live under a data limit";
#endif
        write_good_folder(dir.path());
        // 64 million pixels, under the limit of 100 million, so the picture is refused for memory
        // or not at all. One plain colour compresses to a small file.
        big = black_png(8000, 8000);
    }
    int run(uint64_t limit) {
        LimitedRun c{dir.path(), out.file("out.vsk"), out.file("messages")};
        // The limit applies to the child, so the test's own memory, with the big picture in it,
        // stays outside it.
        const int status = run_limited(ChildLimit::DataSize, limit, run_limited_make, &c);
        const std::vector<uint8_t> text = read_file(c.messages_file);
        messages.assign(text.begin(), text.end());
        return status;
    }
    TempDir dir, out;
    std::vector<uint8_t> big;
    std::string messages;
};

TEST_F(MakeMemory, LargePicturesAreDecodedFewAtATimeWithinTheBudget) {
    for (int n = 1; n <= 4; ++n)
        put(dir.path(), "photos/big" + std::to_string(n) + ".png", big);
    // 1250 MiB are about 1310 million bytes. Four pictures at about 390 million need 1560 million,
    // so the run can succeed only if they are not all decoded at once.
    EXPECT_EQ(run(uint64_t{1250} << 20), 0) << messages;
    EXPECT_TRUE(fs::is_regular_file(out.file("out.vsk")));
}

TEST_F(MakeMemory, APictureThatDoesNotFitIsNamedAndNothingIsWritten) {
    put(dir.path(), "photos/big.png", big);
    // 300 MiB are about 315 million bytes, less than a single picture needs, so waiting for other
    // workers cannot help and the run must fail by name.
    EXPECT_EQ(run(uint64_t{300} << 20), 1);
    EXPECT_EQ(failure_line(messages),
              "tarnholm-make: " + dir.file("photos/big.png") + ": " + IMAGE_OUT_OF_MEMORY);
    EXPECT_FALSE(fs::exists(out.file("out.vsk")));
}

} // namespace
