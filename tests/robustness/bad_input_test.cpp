// The whole viewer, headless and in this process, on folders and files that are wrong in
// every way the bad-input table of docs/robustness.md lists: it never crashes, shows what it
// can, and ends with status 0; an archive that exists but cannot be opened stops it with the
// "Error initializing Vessko file system" box, and no file is ever changed.
#include "tests/app/viewer_harness.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace {

constexpr int KEY_A = 65;
const char* const ERROR_TEXT = "Error initializing Vessko file system";

// Through every section: the report, a step, the pictures and two steps, credits, music.
std::map<int, std::vector<int>> walk() {
    return one_per_frame(
        {KEY_A, KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_2, KEY_TAB});
}
// The frame that shows the result of walk()'s key k (0-based).
constexpr size_t after_key(size_t k) {
    return k + 2;
}

std::vector<uint8_t> header_bytes(int32_t entry_count, const char* magic = "[VESSKO]",
                                  uint32_t version = PAK_VERSION) {
    PakHeader header{};
    std::memcpy(header.magic, magic, sizeof header.magic);
    header.version = version;
    header.entry_count = entry_count;
    std::vector<uint8_t> bytes(PAK_HEADER_SIZE);
    pak_header_encode(header, bytes.data());
    return bytes;
}

// One entry with an empty second text, its sizes and flags as given.
void append_entry(std::vector<uint8_t>* archive, const std::string& name,
                  const std::vector<uint8_t>& data, uint32_t flags, uint32_t unpacked_size) {
    PakEntryHeader header{};
    header.entry_size =
        static_cast<uint32_t>(PAK_ENTRY_HEADER_SIZE + name.size() + 2 + data.size());
    header.unpacked_size = unpacked_size;
    header.packed_size = static_cast<uint32_t>(data.size());
    header.flags = flags;
    uint8_t bytes[PAK_ENTRY_HEADER_SIZE];
    pak_entry_header_encode(header, bytes);
    archive->insert(archive->end(), bytes, bytes + sizeof bytes);
    archive->insert(archive->end(), name.begin(), name.end());
    archive->insert(archive->end(), {0, 0});
    archive->insert(archive->end(), data.begin(), data.end());
}

void append_stored(std::vector<uint8_t>* archive, const std::string& name,
                   const std::vector<uint8_t>& data) {
    append_entry(archive, name, data, PAK_FLAG_STORED, static_cast<uint32_t>(data.size()));
}

std::vector<uint8_t> noise(size_t length, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(length);
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<uint8_t>(rng()); });
    return bytes;
}

std::vector<uint8_t> solid_tga(int width, int height, uint32_t colour, int depth = 32) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
    return tga_encode(width, height, depth, pixels.data());
}

std::vector<uint8_t> solid_jpeg(int width, int height, uint32_t colour, int components = 3) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
    return jpeg_encode(width, height, components, 90, pixels.data());
}

std::vector<uint8_t> first_bytes(std::vector<uint8_t> bytes, size_t count) {
    bytes.resize(count);
    return bytes;
}

using BadInputTest = ViewerTest;

// ---- archives that exist and cannot be opened ----

struct UnopenableCase {
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST_F(BadInputTest, ArchiveThatCannotBeOpenedShowsTheErrorBoxAndIsKept) {
    std::vector<uint8_t> good = header_bytes(1);
    append_stored(&good, "page01.tga", solid_tga(800, 450, 0xff123456));
    const UnopenableCase cases[] = {
        {"empty file", {}},
        {"header cut at 63 bytes", first_bytes(good, 63)},
        {"only the magic", first_bytes(good, 8)},
        {"garbage", noise(4096, 7)},
        {"magic in lower case", header_bytes(0, "[vessko]")},
        {"version one bit off", header_bytes(0, "[VESSKO]", PAK_VERSION | 1)},
    };
    size_t boxes = 0;
    for (const UnopenableCase& c : cases) {
        reset_viewer_state();
        write_file("data.vsk", c.bytes);
        music.clear();
        EXPECT_EQ(run({}), 0) << c.what;
        ASSERT_EQ(dialogs.message_boxes().size(), ++boxes) << c.what;
        EXPECT_EQ(dialogs.message_boxes().back().text, ERROR_TEXT) << c.what;
        EXPECT_EQ(dialogs.message_boxes().back().caption, "Error") << c.what;
        EXPECT_TRUE(frames.empty()) << c.what;
        EXPECT_TRUE(music.calls.empty()) << c.what;
        EXPECT_EQ(read_file("data.vsk"), c.bytes) << c.what;
    }
}

TEST_F(BadInputTest, FolderNamedLikeTheArchiveShowsTheErrorBox) {
    std::filesystem::create_directory("data.vsk");
    write_file("data.vsk/inside", std::string("kept"));
    EXPECT_EQ(run({}), 0);
    ASSERT_EQ(dialogs.message_boxes().size(), 1u);
    EXPECT_EQ(dialogs.message_boxes()[0].text, ERROR_TEXT);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(std::filesystem::is_directory("data.vsk"));
    EXPECT_EQ(read_file("data.vsk/inside"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
}

// ---- the same, for an archive that cannot be read or created ----

// What the viewer did where the bars held, as its exit status.
enum ChildResult { CHILD_OK, CHILD_STATUS, CHILD_NO_BOX, CHILD_FRAMES };

struct ChildRun {
    ScriptedDialogs* dialogs;
    bool presented = false; // set in the child only
};

void note_frame(const PixelSurface&, void* context) {
    static_cast<ChildRun*>(context)->presented = true;
}

int run_viewer_in_child(void* context) {
    auto* run = static_cast<ChildRun*>(context);
    ptc_set_frame_observer(note_frame, run);
    if (WinMain(nullptr, nullptr, nullptr, 0) != 0)
        return CHILD_STATUS;
    const auto& boxes = run->dialogs->message_boxes();
    if (boxes.size() != 1 || boxes[0].text != ERROR_TEXT)
        return CHILD_NO_BOX;
    return run->presented ? CHILD_FRAMES : CHILD_OK;
}

// Runs the viewer where what is barred is barred (run_barred), in the working folder, which
// the unprivileged user may enter with the given mode (on POSIX).
int run_barred_in(const TempDir& dir, ScriptedDialogs& dialogs, unsigned folder_mode) {
    EXPECT_EQ(chmod(dir.path().c_str(), folder_mode), 0);
    dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_RUN)});
    ChildRun context{&dialogs};
    const int status = run_barred(run_viewer_in_child, &context);
    chmod(dir.path().c_str(), 0700);
    return status;
}

TEST_F(BadInputTest, FolderWhereTheArchiveCannotBeCreatedShowsTheErrorBox) {
    const int status = run_barred_in(dir, dialogs, 0555);
    if (status < 0)
        GTEST_SKIP() << "cannot run unprivileged here";
    EXPECT_EQ(status, CHILD_OK);
    EXPECT_FALSE(file_exists("data.vsk"));
}

TEST_F(BadInputTest, UnreadableArchiveShowsTheErrorBoxAndIsKept) {
    std::vector<uint8_t> archive = header_bytes(0);
    write_file("data.vsk", archive);
    int status = 0;
    {
        const Barred write_only("data.vsk", 0222);
        status = run_barred_in(dir, dialogs, 0755);
    }
    if (status < 0)
        GTEST_SKIP() << "cannot run unprivileged here";
    EXPECT_EQ(status, CHILD_OK);
    EXPECT_EQ(read_file("data.vsk"), archive);
}

// ---- archives that open but disagree with themselves ----

TEST_F(BadInputTest, DamagedArchiveShowsWhatItCanAndTheRestFromLooseFiles) {
    const uint32_t archived_page = 0xff2a4c6e;
    std::vector<uint8_t> archive = header_bytes(0x7fffffff); // far more entries than it holds
    append_stored(&archive, "page01.tga", solid_tga(800, 450, archived_page));
    // No "ZELT": unreadable, so the loose page02.tga shows.
    append_entry(&archive, "page02.tga", noise(300, 2), PAK_FLAG_LZW, 300);
    // Readable bytes that are no picture: the archive's word stands, page 3 stays empty.
    std::vector<uint8_t> not_a_picture = noise(300, 3);
    not_a_picture[16] = 7; // no pixel depth the decoder takes
    append_stored(&archive, "page03.tga", not_a_picture);
    // A size its zlib bytes could never make: refused before allocating, the loose file shows.
    append_entry(&archive, "page04.tga", noise(100, 4), PAK_FLAG_ZLIB, 0x7fffffff);
    append_stored(&archive, "1.jpg", noise(2000, 5));
    // The rest of the file is no entry at all.
    const std::vector<uint8_t> tail = noise(50, 6);
    archive.insert(archive.end(), tail.begin(), tail.end());
    write_file("data.vsk", archive);

    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN})), 0);
    EXPECT_TRUE(dialogs.message_boxes().empty());
    EXPECT_TRUE(band_is(frames[2], archived_page));
    EXPECT_TRUE(band_shows(frames[3], "page02.tga"));
    EXPECT_TRUE(band_is(frames[4], BACKGROUND_BAND));
    EXPECT_TRUE(band_shows(frames[5], "page04.tga"));
    EXPECT_TRUE(band_is(frames[6], BACKGROUND_BAND)); // 1.jpg: the archive's bytes are noise
    EXPECT_EQ(read_file("data.vsk"), archive);
}

// ---- folders without content ----

TEST_F(BadInputTest, MissingDataFolderCreatesTheArchiveAndRunsOnBlack) {
    std::filesystem::remove_all("data");
    ASSERT_EQ(run(walk()), 0);
    EXPECT_TRUE(dialogs.message_boxes().empty());
    EXPECT_EQ(read_file("data.vsk").size(), PAK_HEADER_SIZE);
    ASSERT_EQ(frames.size(), walk().size() + 2);
    for (const Frame& frame : frames)
        EXPECT_TRUE(
            std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return rgb(p) == 0; }));
}

// ---- damaged pictures and songs ----

TEST_F(BadInputTest, DamagedImagesAreSkippedAndTheRestShows) {
    write_file(content_path("page01.tga"), first_bytes(solid_tga(800, 450, 0xff445566), 5000));
    write_file(content_path("page02.tga"), solid_tga(800, 450, 0xff445566, 24));
    std::vector<uint8_t> sixteen_bit = solid_tga(8, 8, 0xff445566, 24);
    sixteen_bit[16] = 16;
    write_file(content_path("page03.tga"), sixteen_bit);
    std::vector<uint8_t> huge = first_bytes(solid_tga(1, 1, 0), 18);
    huge[12] = huge[13] = huge[14] = huge[15] = 0xff; // 65535 x 65535, no pixels
    write_file(content_path("credits.tga"), huge);
    write_file(content_path("1.jpg"), noise(3000, 9));
    write_file(content_path("2.jpg"), std::vector<uint8_t>{});
    // YCCK with the Adobe marker, as ImageMagick writes CMYK: magenta and yellow ink show red.
    const std::vector<uint32_t> red_ink(640 * 480, 0x00ffff00);
    write_file(content_path("3.jpg"), jpeg_encode_ink(640, 480, 90, {true, true}, red_ink.data()));
    write_file(content_path("4.jpg"), solid_jpeg(640, 480, 0x00808080, 1)); // grey

    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_RIGHT, KEY_RIGHT,
                                 KEY_RIGHT, KEY_DOWN})),
              0);
    EXPECT_TRUE(dialogs.message_boxes().empty());
    EXPECT_TRUE(band_is(frames[2], BACKGROUND_BAND)); // page 1 cut short
    EXPECT_TRUE(band_is(frames[3], 0xff445566));      // page 2 is 24-bit: it shows
    EXPECT_TRUE(band_is(frames[4], BACKGROUND_BAND)); // page 3 has 16-bit pixels
    EXPECT_TRUE(band_is(frames[5], BACKGROUND_BAND)); // 1.jpg is noise
    EXPECT_TRUE(band_is(frames[6], BACKGROUND_BAND)); // 2.jpg is empty
    EXPECT_TRUE(band_is(frames[7], 0xffff0000, 4));   // 3.jpg is YCCK: it shows
    EXPECT_TRUE(band_is(frames[8], 0xff808080, 4));   // 4.jpg is grey: it shows
    EXPECT_TRUE(band_is(frames[9], BACKGROUND_BAND)); // credits: 65535 x 65535 refused
}

TEST_F(BadInputTest, GarbageModulesStayAbsentAndTheViewerRuns) {
    fmod_set_backend(nullptr); // the real music layer instead of the recording one
    std::vector<uint8_t> cut_module = first_bytes(noise(400, 1), 400);
    std::memcpy(cut_module.data(), "Extended Module: ", 17);
    write_file(content_path(SONG_NAMES[0]), cut_module);
    write_file(content_path(SONG_NAMES[1]), noise(5000, 2));
    write_file(content_path(SONG_NAMES[2]), std::vector<uint8_t>{});
    bool loaded[3] = {true, true, true};
    on_frame = [&](int index, const PixelSurface&) {
        if (index == 1)
            for (int n = 1; n <= 3; ++n)
                loaded[n - 1] = songs_loaded(n);
    };
    ASSERT_EQ(run(walk()), 0);
    ASSERT_EQ(frames.size(), walk().size() + 2);
    EXPECT_TRUE(band_shows(frames[after_key(7)], "music.tga"));
    EXPECT_EQ(songs_current(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(loaded[n - 1]) << n;
}

} // namespace
