// Runs of the report tool on folders made here: bad input of every kind gives one line naming
// the file (and line), status 1 and no archive, and an existing archive survives a failed run
// untouched; the same folder built twice gives the same bytes.
#include "tests/tools/tarnholm-make/report_folder.h"
#include "tools/tarnholm-make/make_build.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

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

struct RunResult {
    int status = -1;
    std::string progress;
    std::string messages;
};

RunResult make(const std::string& folder, const std::string& output = "") {
    char* progress = nullptr;
    char* messages = nullptr;
    size_t progress_size = 0, messages_size = 0;
    FILE* out = open_memstream(&progress, &progress_size);
    FILE* err = open_memstream(&messages, &messages_size);
    RunResult result;
    result.status = make_report({folder, output, TARNHOLM_DEJAVU_DIR, "", false}, out, err);
    std::fclose(out);
    std::fclose(err);
    result.progress = progress;
    result.messages = messages;
    std::free(progress);
    std::free(messages);
    return result;
}

std::set<std::string> files_under(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).string());
    return names;
}

// The message's last line (the failure; warnings come before it).
std::string failure_line(const std::string& messages) {
    std::string text = messages;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

struct BadFolder {
    const char* what;
    std::function<void(const std::string& folder)> spoil;
    std::string message; // after "tarnholm-make: ", with F for the folder
    bool prefix_only;    // the message goes on with the library's own reason
};

TEST(MakeRuns, BadInputGivesOneLineStatusOneAndNoArchive) {
    const BadFolder cases[] = {
        {"no report.txt", [](const std::string& f) { fs::remove(f + "/report.txt"); },
         "F/report.txt: no such file", false},
        {"an unknown header key",
         [](const std::string& f) { put(f, "report.txt", "title: T\nsize: big\n"); },
         "report.txt:2: unknown header key 'size'", true},
        {"a photo: naming a missing file",
         [](const std::string& f) { fs::remove(f + "/art/a.jpg"); },
         "report.txt:5: the photo 'art/a.jpg' is not in the folder", false},
        {"a photo: outside the folder",
         [](const std::string& f) { put(f, "report.txt", "title: T\n# One\nphoto: ../a.jpg\n"); },
         "report.txt:3: the photo '../a.jpg' is not a file inside the folder", false},
        {"a page whose text does not fit",
         [](const std::string& f) {
             std::string text = "title: T\n# Long\n";
             for (int i = 0; i < 14; ++i)
                 text += "One short paragraph.\n\n";
             put(f, "report.txt", text);
         },
         "report.txt:2: the text of page 1 \"Long\" is 5 lines too long", false},
        {"a photograph that is not a picture",
         [](const std::string& f) { put(f, "photos/a.jpg", std::string("not a picture")); },
         "F/photos/a.jpg: neither a JPEG nor a PNG that can be read", false},
        {"a photograph cut short",
         [](const std::string& f) {
             std::vector<uint8_t> jpeg = marked_jpeg(320, 240);
             jpeg.resize(jpeg.size() / 2);
             put(f, "photos/a.jpg", jpeg);
         },
         "F/photos/a.jpg: a damaged JPEG (", true},
        {"a photograph larger than any camera makes",
         [](const std::string& f) {
             std::vector<uint8_t> png = marked_png(4, 4);
             png[18] = 0x2e; // the header says 12000 x 10000
             png[19] = 0xe0;
             png[22] = 0x27;
             png[23] = 0x10;
             put(f, "photos/b.png", png);
         },
         "F/photos/b.png: 12000 x 10000 pixels, more than the 100 million a picture may have",
         false},
        {"39 photographs",
         [](const std::string& f) {
             for (int n = 1; n <= 37; ++n)
                 put(f, "photos/" + std::to_string(n) + ".jpg", marked_jpeg(8, 8));
         },
         "F/photos: 39 photographs; the gallery holds 38", false},
        {"a song that is not a module",
         [](const std::string& f) { put(f, "songs/one.mod", std::string("no music here")); },
         "F/songs/one.mod: libopenmpt cannot read it as a module (", true},
        {"four songs",
         [](const std::string& f) {
             for (int n = 2; n <= 4; ++n)
                 put(f, "songs/" + std::to_string(n) + ".mod", protracker_song("x"));
         },
         "F/songs: 4 songs; the report plays 3", false},
        {"a background of the wrong size",
         [](const std::string& f) { put(f, "background.png", marked_png(640, 480)); },
         "F/background.png: 640 x 480, not 800 x 600", false},
        {"photos: keep with a PNG",
         [](const std::string& f) { put(f, "report.txt", "title: T\nphotos: keep\n# One\n"); },
         "F/photos/b.png: not a JPEG, and 'photos: keep' stores the files as they are", false},
    };
    for (const BadFolder& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.path();
        write_good_folder(folder);
        c.spoil(folder);
        const std::set<std::string> before = files_under(folder);
        const RunResult run = make(folder);
        EXPECT_EQ(run.status, 1);
        // F only at the start: the folder's own name may hold "F/".
        const std::string message =
            c.message.rfind("F/", 0) == 0 ? folder + c.message.substr(1) : c.message;
        const std::string expected = "tarnholm-make: " + message;
        const std::string line = failure_line(run.messages);
        if (c.prefix_only)
            EXPECT_EQ(line.substr(0, expected.size()), expected) << line;
        else
            EXPECT_EQ(line, expected);
        EXPECT_EQ(files_under(folder), before) << "the failed run left a file behind";
    }
}

TEST(MakeRuns, AFailedRunKeepsTheArchiveThatWasThere) {
    TempDir dir;
    write_good_folder(dir.path());
    const std::string archive = dir.file("data.vsk");
    ASSERT_EQ(make(dir.path()).status, 0);
    const std::vector<uint8_t> good = read_file(archive);
    put(dir.path(), "photos/a.jpg", std::string("broken"));
    const std::set<std::string> before = files_under(dir.path());
    EXPECT_EQ(make(dir.path()).status, 1);
    EXPECT_EQ(read_file(archive), good);
    EXPECT_EQ(files_under(dir.path()), before);
}

TEST(MakeRuns, TheSameFolderGivesTheSameBytesDatedBySourceDateEpoch) {
    TempDir dir;
    write_good_folder(dir.path());
    setenv("SOURCE_DATE_EPOCH", "1714521600", 1); // 1 May 2024
    const RunResult first = make(dir.path(), dir.file("first.vsk"));
    const RunResult second = make(dir.path(), dir.file("second.vsk"));
    unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_EQ(first.status, 0) << first.messages;
    ASSERT_EQ(second.status, 0) << second.messages;
    const std::vector<uint8_t> bytes = read_file(dir.file("first.vsk"));
    EXPECT_EQ(bytes, read_file(dir.file("second.vsk")));
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 2024); // the header's first date
    EXPECT_EQ(bytes[14], 4);                     // May, counted from 0
    EXPECT_EQ(bytes[15], 1);
}

} // namespace
