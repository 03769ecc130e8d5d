// A report folder made here, built by the tarnholm-make program: three pages, photographs of
// odd sizes (a portrait, a panorama, a small PNG, a grey one, one turned by its EXIF
// orientation) and a ProTracker song. The archive passes vsk verify and lists what the viewer
// loads; every photograph is fitted by the gallery's rule; the contact sheet shows every page
// scaled down; and the viewer, run headless on it, shows the pages, puts each photograph where
// the gallery's rules put it and plays the song.
#include "platform/fmod.h"
#include "resources/jpeg.h"
#include "resources/targa.h"
#include "tests/app/viewer_harness.h"
#include "tests/tools/tarnholm-make/report_folder.h"
#include "tools/tarnholm-make/make_sections.h"
#include "tools/tarnholm-make/make_sheet.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

// Writes a report folder, runs the tool on it once per test suite, and checks what came out. The
// tool's text, the folder and the opened archive are static members of the base fixture, filled in
// before its first test and only read afterwards. The tests decode entries of that archive and
// compare them with sizes, colours and pictures worked out here. The derived fixture also runs the
// viewer in this process: a frame observer copies each screen, notes the section shown and feeds
// in the next key. Pixels are compared only once the viewer has returned.
constexpr int KEY_A = 65; // leaves the instructions screen and nothing else

// One row per photograph; row i is archive entry i + 1 with ".jpg". The stored size is the upright
// one scaled until it meets the 800 x 450 band: 600 x 900 halves to 300 x 450, 2000 x 500 shrinks
// to 800 x 200. With on_band the stored picture is the whole band and the photograph only its
// middle.
struct Photo {
    const char* file;
    int upright_w, upright_h; // the source once upright
    int stored_w, stored_h;   // what the gallery stores
    bool grey;
    bool on_band;
};
// In the order the gallery shows them: "10.jpg" comes after "4.jpg".
const Photo PHOTOS[] = {
    {"photos/1.jpg", 600, 900, 300, 450, false, false},  // portrait
    {"photos/2.jpg", 2000, 500, 800, 200, false, false}, // panorama
    {"photos/3.png", 100, 100, 800, 450, false, true},   // small: 200 x 200 on the band
    {"photos/4.jpg", 640, 480, 600, 450, true, false},   // grey
    {"photos/10.jpg", 200, 300, 300, 450, false, false}, // stored 300 x 200, turned
};
// Also serves as the 0-based index of the first empty gallery place, and sets how many keys the
// viewer test presses.
constexpr int PHOTO_COUNT = sizeof PHOTOS / sizeof PHOTOS[0];

// Runs a program in folder with args: what it wrote to standard output, then to standard
// error, then "status N".
std::string run(const char* program, const std::vector<std::string>& args,
                const std::string& folder) {
    const ProgramRun r = run_program(program, args, folder);
    return unix_lines(r.out) + unix_lines(r.err) + "status " + std::to_string(r.status);
}

// Each line starting with "# " begins a page, so the text gives three. The counts here (three
// pages, two credits, five photographs, one song) are repeated in the expected tool output, so
// change both together.
void write_fixture(const std::string& folder) {
    put(folder, "report.txt",
        "title: Fixture Party\nsubtitle: TEST RUN\ndates: 1\u20133 May 2024\n"
        "footer: the fixture report\naccent: #40c080\n\n"
        "# Arrival\nkicker: FRIDAY\nphoto: art/page.png\ncaption: The hall.\nquote: It works.\n\n"
        "We came by *train* and stayed.\n\nA second paragraph.\n\n"
        "# The hall\nText across the whole page, with no picture and no quote.\n\n"
        "# Goodbye\nquote: See you.\n\nThe end.\n");
    put(folder, "credits.txt", "Words: the tests\nPictures: marked_pixels\n");
    // This lies outside photos, so it illustrates a page and is not counted among the five gallery
    // photographs.
    put(folder, "art/page.png", marked_png(300, 200));
    put(folder, "photos/1.jpg", marked_jpeg(600, 900));
    put(folder, "photos/2.jpg", marked_jpeg(2000, 500));
    put(folder, "photos/3.png", marked_png(100, 100));
    put(folder, "photos/4.jpg", marked_jpeg(640, 480, true));
    // Orientation 6 asks for a quarter turn clockwise: the stored 300 x 200 becomes 200 x 300
    // upright, then 300 x 450 when fitted, and the red quarter moves from top left to top right.
    put(folder, "photos/10.jpg", with_orientation(marked_jpeg(300, 200), 6));
    put(folder, "songs/tune.mod", protracker_song("fixture tune"));
}

// Whether (x, y) of the screen lies under a flare, which the frame blends over everything.
bool under_flare(int x, int y) {
    // Each flare covers a square of 176 pixels, right and bottom edges excluded. Coordinates are
    // those of the whole screen, so callers working in the band add CONTENT_TOP to y first.
    for (const ScreenPlace& f : FLARE_SPOTS)
        if (x >= f.x && x < f.x + 176 && y >= f.y && y < f.y + 176)
            return true;
    return false;
}

// The number of colour components a JPEG's frame header gives, or 0 without one.
int jpeg_components(const std::vector<uint8_t>& jpeg) {
    // Starts after the two-byte start marker and steps from segment to segment. The bound keeps at
    // + 9, the furthest byte read, inside the data.
    for (size_t at = 2; at + 10 <= jpeg.size();) {
        if (jpeg[at] != 0xff)
            return 0;
        // 0xc0 is a baseline frame and 0xc2 a progressive one. The component count follows the
        // marker (2 bytes), length (2), precision (1), height (2) and width (2), hence offset 9.
        if (jpeg[at + 1] == 0xc0 || jpeg[at + 1] == 0xc2)
            return jpeg[at + 9];
        // The big-endian length counts its own two bytes but not the marker's, so a segment at 2
        // with length 16 is followed by one at 20.
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return 0;
}

// The band of the frame equals the picture (800 x 450, 0xAARRGGBB) wherever no flare is.
::testing::AssertionResult band_equals(const Frame& frame, const RawImage& picture) {
    // Every third pixel in each direction is compared, about a ninth of the band, which keeps the
    // check quick over many frames.
    for (int y = 0; y < CONTENT_HEIGHT; y += 3)
        for (int x = 0; x < CONTENT_WIDTH; x += 3) {
            if (under_flare(x, y + CONTENT_TOP))
                continue;
            // The frame is the whole screen, so its row is shifted by CONTENT_TOP; the picture
            // holds the band alone and is not shifted.
            const uint32_t shown = frame[static_cast<size_t>(y + CONTENT_TOP) * 800 + x];
            const uint32_t want = picture.pixels[static_cast<size_t>(y) * 800 + x];
            // The top byte is masked off on both sides, so only the colour has to agree.
            if ((shown & 0xffffff) != (want & 0xffffff))
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << ") of the band: " << std::hex << shown
                       << " instead of " << want;
        }
    return ::testing::AssertionSuccess();
}

// The suite functions run once for each suite, and ViewerOnMadeReport inherits them, so the tool
// runs again for that suite and the static pointers are filled anew. Tests must leave the shared
// objects unchanged, since later tests of the same suite use them.
class MadeReport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder comes first because sheet_path and archive_path are built from it.
        folder_ = new TempDir;
        write_fixture(folder_->path());
        // SOURCE_DATE_EPOCH is the customary variable for giving build tools a fixed time instead
        // of the clock, so it has to be set before the tool starts.
        set_env("SOURCE_DATE_EPOCH", "1714521600");
        output_ = new std::string(
            run(TARNHOLM_MAKE_PATH,
                {folder_->path(), "--fonts", TARNHOLM_DEJAVU_DIR, "--sheet", sheet_path()},
                folder_->path()));
        set_env("SOURCE_DATE_EPOCH", nullptr);
        // Opened only now, because data.vsk is what the tool run above leaves in the folder.
        // Whether it opened is checked in SetUp.
        archive_ = new PakArchive;
        archive_->open_existing((folder_->path() + "/data.vsk").c_str());
    }
    static void TearDownTestSuite() {
        // The archive goes before the folder that holds its file.
        delete archive_;
        delete output_;
        delete folder_;
    }
    // A fatal failure here keeps the test body from running, so no test reads an archive that did
    // not open; the message carries the tool's own output to tell why.
    void SetUp() override { ASSERT_TRUE(archive_->is_open()) << *output_; }

    // The unpacked bytes of an entry, copied into a vector. An entry that cannot be read gives an
    // empty vector, which callers notice when decoding or comparing it.
    static std::vector<uint8_t> entry(const std::string& name) {
        const int size = archive_->unpacked_size(name.c_str());
        ByteBuffer bytes = archive_->read(name.c_str());
        if (!bytes || size < 0)
            return {};
        return std::vector<uint8_t>(bytes.get(), bytes.get() + size);
    }
    static std::string archive_path() { return folder_->path() + "/data.vsk"; }
    static std::string sheet_path() { return folder_->path() + "/sheet.png"; }
    // This is the background of the whole screen, not of the band, so readers of the band begin at
    // row CONTENT_TOP.
    static std::unique_ptr<RawImage> background_image() {
        const std::vector<uint8_t> tga = entry(BACKGROUND_IMAGE);
        return targa_decode(tga.data(), tga.size());
    }

    // Photograph index (0-based) whole in its centred rectangle of the frame's band, and the
    // background's band around it, wherever no flare is.
    static ::testing::AssertionResult picture_in_place(const Frame& frame, int index,
                                                       const RawImage& background) {
        const std::vector<uint8_t> jpeg = entry(std::to_string(index + 1) + ".jpg");
        const std::unique_ptr<RawImage> image = jpeg_decode(jpeg.data(), jpeg.size());
        if (!image)
            return ::testing::AssertionFailure() << "no photograph";
        const int w = image->width, h = image->height;
        // In band coordinates, right and bottom excluded: 300 x 450 gives 250 to 550 across and 0
        // to 450 down, 800 x 200 gives 0 to 800 and 125 to 325. The halves are exact because
        // stored sizes are even, which another test checks.
        const ScreenRect place((CONTENT_WIDTH - w) / 2, (CONTENT_HEIGHT - h) / 2,
                               (CONTENT_WIDTH + w) / 2, (CONTENT_HEIGHT + h) / 2);
        // The rectangle worked out above is first held against the gallery's own rule, so a
        // changed rule is reported as such and not as a wrong pixel.
        const ScreenRect ruled = gallery_destination(w, h);
        if (ruled.left != place.left || ruled.top != place.top || ruled.right != place.right ||
            ruled.bottom != place.bottom)
            return ::testing::AssertionFailure()
                   << "the gallery puts " << w << " x " << h << " elsewhere";
        for (int y = 0; y < CONTENT_HEIGHT; y += 3)
            for (int x = 0; x < CONTENT_WIDTH; x += 3) {
                if (under_flare(x, y + CONTENT_TOP))
                    continue;
                const bool inside =
                    x >= place.left && x < place.right && y >= place.top && y < place.bottom;
                // Three origins meet here: the photograph is indexed from its own corner, while
                // the background and the frame are indexed from the top of the screen.
                const uint32_t want =
                    inside ? image->pixels[static_cast<size_t>(y - place.top) * w + x - place.left]
                           : background.pixels[static_cast<size_t>(y + CONTENT_TOP) * 800 + x];
                const uint32_t shown = frame[static_cast<size_t>(y + CONTENT_TOP) * 800 + x];
                if (rgb(shown) != rgb(want))
                    return ::testing::AssertionFailure()
                           << "at (" << x << ", " << y << ") of the band: " << std::hex << shown
                           << " instead of " << want << (inside ? " (picture)" : " (band)");
            }
        return ::testing::AssertionSuccess();
    }

    static TempDir* folder_;
    static std::string* output_;
    static PakArchive* archive_;
};

TempDir* MadeReport::folder_ = nullptr;
std::string* MadeReport::output_ = nullptr;
PakArchive* MadeReport::archive_ = nullptr;

TEST_F(MadeReport, ToolSaysEachStepAndWhatStaysEmpty) {
    const std::string& out = *output_;
    // The fixture's three written pages out of the report's eleven; the closing page and seven
    // blank ones make up the rest, as the next line of output says (3 + 1 + 7 = 11).
    EXPECT_NE(out.find("text      3/11 pages, 2 credits\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pages     11/11 (3 written, the closing page, 7 blank)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("photos    5/38\n"), std::string::npos) << out;
    EXPECT_NE(out.find("songs     1/3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("gallery places 6 to 38 stay empty"), std::string::npos) << out;
    EXPECT_NE(out.find("one song: the key 2 and Tab on the music page stop the music"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("status 0"), std::string::npos) << out;
}

TEST_F(MadeReport, VskVerifiesAndListsWhatTheViewerLoads) {
    const std::string verified = run(VSK_PATH, {"verify", archive_path()}, folder_->path());
    EXPECT_NE(verified.find("all readable"), std::string::npos) << verified;
    EXPECT_NE(verified.find("status 0"), std::string::npos) << verified;

    std::map<std::string, std::string> methods; // name -> method, from vsk list
    std::istringstream listing(run(VSK_PATH, {"list", archive_path()}, folder_->path()));
    for (std::string line; std::getline(listing, line);) {
        // The method is the text before the first tab and the name the text after the last;
        // columns between them are ignored. A line without a tab, such as the status line run
        // adds, is skipped.
        const size_t tab = line.find('\t'), last = line.rfind('\t');
        if (tab != std::string::npos)
            methods[line.substr(last + 1)] = line.substr(0, tab);
    }
    std::map<std::string, std::string> expected = {
        {"background.tga", "zlib"}, {"loading.tga", "zlib"},     {"music.tga", "zlib"},
        {"credits.tga", "zlib"},    {"instructions.tga", "lzw"}, {SONG_RESOURCES[0], "zlib"},
    };
    for (const char* flare : FLARE_IMAGES)
        expected[flare] = "zlib";
    for (const char* highlight : MENU_HIGHLIGHT_IMAGES)
        expected[highlight] = "zlib";
    // Every page has an entry, blank ones and the closing page included, because the count runs to
    // REPORT_PAGE_COUNT and not to the three written pages.
    for (int n = 1; n <= REPORT_PAGE_COUNT; ++n)
        expected[page_name(n)] = "lzw";
    for (int n = 1; n <= PHOTO_COUNT; ++n)
        expected[std::to_string(n) + ".jpg"] = "stored";
    // Comparing whole maps catches a missing entry, an extra one and one packed by another method.
    EXPECT_EQ(methods, expected);
    // The module must come back byte for byte, so the tool may not alter the song.
    EXPECT_EQ(entry(SONG_RESOURCES[0]), protracker_song("fixture tune"));
}

TEST_F(MadeReport, EveryPhotographIsFittedUprightAndKeepsItsAspect) {
    for (int n = 1; n <= PHOTO_COUNT; ++n) {
        const Photo& p = PHOTOS[n - 1];
        SCOPED_TRACE(p.file);
        const std::vector<uint8_t> jpeg = entry(std::to_string(n) + ".jpg");
        std::unique_ptr<RawImage> image = jpeg_decode(jpeg.data(), jpeg.size());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, p.stored_w);
        EXPECT_EQ(image->height, p.stored_h);
        EXPECT_EQ(image->width % 2, 0);
        EXPECT_EQ(image->height % 2, 0);
        // A fitted picture fills the band in at least one direction: 800 x 200 by its width, 300 x
        // 450 by its height.
        EXPECT_TRUE((image->width == 800 && image->height <= 450) ||
                    (image->height == 450 && image->width <= 800));
        // The picture's own part: the whole photograph, or the 2x picture on the band.
        const int w = p.on_band ? 2 * p.upright_w : image->width;
        const int h = p.on_band ? 2 * p.upright_h : image->height;
        // Cross-multiplying compares the aspects without division. One pixel of rounding on a side
        // is allowed: 800 x 201 from 2000 x 500 would differ by 800 * 500 - 201 * 2000 = -2000,
        // just within the limit of 2000.
        EXPECT_LE(std::abs(w * p.upright_h - h * p.upright_w), std::max(p.upright_w, p.upright_h))
            << w << " x " << h;
        // Where the photograph begins inside the stored picture: (300, 125) for the 200 x 200 one
        // on the band, (0, 0) for the others.
        const int x0 = (image->width - w) / 2, y0 = (image->height - h) / 2;
        auto at = [&](int x, int y) {
            return image->pixels[static_cast<size_t>(y) * image->width + x];
        };
        // An eighth of the way in is the middle of the top-left quarter, well away from the colour
        // edges that JPEG smears.
        const uint32_t corner = at(x0 + w / 8, y0 + h / 8);
        const int r = corner >> 16 & 0xff, g = corner >> 8 & 0xff, b = corner & 0xff;
        if (p.grey) {
            EXPECT_EQ(jpeg_components(jpeg), 1);
            EXPECT_TRUE(r == g && g == b);
        } else if (n == 5) {
            // Turned a quarter clockwise: the stored top-left red is now the top right.
            const uint32_t right = at(x0 + w * 7 / 8, y0 + h / 8);
            EXPECT_GT(right >> 16 & 0xff, 150u) << std::hex << right;
            EXPECT_GT(b, 150) << std::hex << corner;
        } else {
            // The marked red has a red level of 224 and the blue one of 32, so 150 tells them
            // apart despite JPEG loss.
            EXPECT_GT(r, 150) << std::hex << corner; // upright: red stays top left
        }
        // Around the small photograph the stored picture must show the background's band. Its row
        // 5 is row CONTENT_TOP + 5 of the background, and the tolerance allows for lossy coding.
        if (p.on_band) {
            const std::unique_ptr<RawImage> background = background_image();
            const uint32_t band =
                background->pixels[static_cast<size_t>(CONTENT_TOP + 5) * 800 + 5];
            EXPECT_TRUE(colour_near(at(5, 5), band, 12)) << std::hex << at(5, 5) << " " << band;
        }
    }
}

// Draws the expected page in this process with the tool's own drawing code and compares the
// encoded files. Fonts and look are set up before drawing, and the look repeats the values in
// report.txt, so the two must stay in step.
TEST_F(MadeReport, MusicPageNamesTheSongByTheModulesOwnTitle) {
    std::string error;
    ASSERT_TRUE(type_open(TARNHOLM_DEJAVU_DIR, &error)) << error;
    look_set(Look{"Fixture Party",
                  "TEST RUN",
                  "1\u20133 May 2024",
                  "the fixture report",
                  accent_from(0x40c080),
                  {}});
    // Only the first of the three song places is filled, with the title written inside the module,
    // as the fixture has a single song.
    const Picture page = sections_music({{"fixture tune", "", ""}, {}, {}}, false);
    const std::vector<uint32_t> pixels = pic_pixels(page, true, 0, CONTENT_TOP);
    type_close();
    EXPECT_TRUE(entry(MUSIC_IMAGE) == tga_encode(800, 450, 24, pixels.data()))
        << "the music page does not show the module's title alone";
}

// Words 0x00RRGGBB shrunk by factor, each pixel its block's rounded mean.
std::vector<uint32_t> shrunk(const uint32_t* pixels, int width, int height, int factor) {
    // The result runs row by row, the same order as cell_of, so the two can be compared directly.
    // Rows and columns that do not fill a whole block are dropped, and the top byte of each word
    // is ignored.
    std::vector<uint32_t> out;
    for (int y = 0; y < height / factor; ++y)
        for (int x = 0; x < width / factor; ++x) {
            uint32_t word = 0;
            for (int shift = 16; shift >= 0; shift -= 8) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += pixels[static_cast<size_t>(y * factor + dy) * width + x * factor +
                                      dx] >>
                                   shift &
                               0xff;
                // Adding half the block's pixel count before dividing rounds to the nearest level:
                // with factor 2, levels summing to 42 give (42 + 2) / 4 = 11, not 10.
                word |= static_cast<uint32_t>((sum + factor * factor / 2) / (factor * factor))
                        << shift;
            }
            out.push_back(word);
        }
    return out;
}

// The sheet's pixels inside the cell, as words 0x00RRGGBB.
std::vector<uint32_t> cell_of(const uint8_t* rgb, int sheet_w, const SheetCell& cell) {
    std::vector<uint32_t> out;
    for (int y = cell.y; y < cell.y + cell.height; ++y)
        for (int x = cell.x; x < cell.x + cell.width; ++x) {
            // The sheet is packed at three bytes a pixel, so the stride is the width of the whole
            // sheet, not of the cell.
            const uint8_t* p = rgb + (static_cast<size_t>(y) * sheet_w + x) * 3;
            out.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        }
    return out;
}

TEST_F(MadeReport, TheContactSheetShowsEveryPageAndPlaceScaledDown) {
    EXPECT_NE(output_->find("sheet     " + sheet_path() +
                            ": 11 pages, credits, music, 38 gallery places (5 photographs)\n"),
              std::string::npos)
        << *output_;
    const std::vector<uint8_t> png = read_file(sheet_path());
    int w = 0, h = 0, channels = 0;
    // The last argument asks for three channels whatever the PNG holds, which is the layout
    // cell_of reads. The buffer belongs to stb_image and is given back with stbi_image_free.
    uint8_t* rgb =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 3);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(w, sheet_width());
    EXPECT_EQ(h, sheet_height());
    const auto decoded = [](const std::vector<uint8_t>& bytes, bool jpeg) {
        return jpeg ? jpeg_decode(bytes.data(), bytes.size())
                    : targa_decode(bytes.data(), bytes.size());
    };
    for (int i = 0; i < SHEET_PAGE_COUNT; ++i) {
        SCOPED_TRACE("page cell " + std::to_string(i));
        // Cells follow the pages with credits and then music: with eleven pages, cell 11 is
        // credits and cell 12 music.
        const std::string name = i < REPORT_PAGE_COUNT    ? page_name(i + 1)
                                 : i == REPORT_PAGE_COUNT ? CREDITS_IMAGE
                                                          : MUSIC_IMAGE;
        const std::unique_ptr<RawImage> page = decoded(entry(name), false);
        ASSERT_TRUE(page);
        for (size_t p = 0; p < size_t{800} * 450; ++p)
            page->pixels[p] &= 0xffffff;
        // No tolerance: the sheet has to round each block exactly as shrunk does.
        EXPECT_EQ(cell_of(rgb, w, sheet_page_cell(i)),
                  shrunk(page->pixels, 800, 450, SHEET_PAGE_SCALE));
    }
    // The small PNG is drawn on the band, 800 x 450 whole: its place is the photograph shrunk.
    const std::unique_ptr<RawImage> on_band = decoded(entry("3.jpg"), true);
    ASSERT_TRUE(on_band);
    // Places count from 0, so the third photograph, 3.jpg, is in place 2.
    EXPECT_EQ(cell_of(rgb, w, sheet_place_cell(2)),
              shrunk(on_band->pixels, 800, 450, SHEET_PLACE_SCALE));
    // An empty place is the band dimmed.
    const std::unique_ptr<RawImage> background = background_image();
    const std::vector<uint32_t> band_place =
        shrunk(background->pixels + 800 * CONTENT_TOP, 800, 450, SHEET_PLACE_SCALE);
    const std::vector<uint32_t> empty_place = cell_of(rgb, w, sheet_place_cell(PHOTO_COUNT));
    // Compares the red of the first pixel alone: a band level of 40 requires less than 40 / 2 + 2
    // = 22 in the empty place.
    EXPECT_LT(empty_place[0] >> 16 & 0xff, (band_place[0] >> 16 & 0xff) / 2 + 2);
    stbi_image_free(rgb);
}

// The viewer on the made archive, headless, walked through every page and photograph.
class ViewerOnMadeReport : public MadeReport {
protected:
    void SetUp() override {
        MadeReport::SetUp();
        use_headless_sdl();
        reset_viewer_state();
        // WinMain is given no path, so the archive has to lie in the working directory under this
        // name. copy_file throws if a file of that name is already there.
        std::filesystem::copy_file(archive_path(), "data.vsk");
        // Answers the configuration dialog with its run button, so that no one has to click.
        dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_RUN)});
        keys.push_back(KEY_A);
        // The first page shows without a key, so ten presses reach all eleven; the photographs
        // below likewise need four for five. With the first key, the one for the pictures and the
        // last, that makes 17.
        keys.insert(keys.end(), REPORT_PAGE_COUNT - 1, KEY_RIGHT);
        keys.push_back(KEY_DOWN);
        keys.insert(keys.end(), PHOTO_COUNT - 1, KEY_RIGHT);
        keys.push_back(KEY_ESCAPE);
    }
    // The viewer keeps its state in globals, so it is reset after the run as well as before, for
    // the sake of later tests in this process.
    void TearDown() override { reset_viewer_state(); }

    // Called for each frame the viewer presents; context is the fixture. The state is recorded
    // before the next key is queued, so frames and shown stay in step and each entry describes its
    // own frame.
    static void observe(const PixelSurface& presented, void* context) {
        auto* self = static_cast<ViewerOnMadeReport*>(context);
        const uint32_t* pixels = presented.pixels();
        // Copies the whole 800 x 600 screen, because the comparison happens after the viewer has
        // ended.
        self->frames.emplace_back(pixels, pixels + 800 * 600);
        self->shown.push_back(
            {main_loop_current_section(), report_current_page(), gallery_current_index()});
        const size_t frame = self->frames.size() - 1;
        if (frame == 3) {
            // Mixes 4410 stereo samples straight from the sound backend, two values each. One
            // value other than zero is enough to count as music.
            std::vector<int16_t> sound(2 * 4410);
            fmod_openmpt_backend().mix(sound.data(), 4410);
            self->song_heard =
                std::any_of(sound.begin(), sound.end(), [](int16_t s) { return s != 0; });
            self->song_loaded = songs_loaded(1);
        }
        // One key a frame, starting at frame 1: with 17 keys the last goes in at frame 17, so each
        // page and photograph is presented before the next key moves on.
        if (frame >= 1 && frame <= self->keys.size())
            queue_key(self->keys[frame - 1]);
        // Keeps the run from going on for ever: with 17 keys, a viewer still presenting at frame
        // 23 is broken off by this exception.
        if (frame > self->keys.size() + 5)
            throw ptc::DynamicError("quit");
    }

    TempDir dir{true};
    ScriptedDialogs dialogs;
    std::vector<int> keys;
    std::vector<Frame> frames;
    std::vector<std::array<int, 3>> shown; // section, page, picture of each frame
    bool song_heard = false;
    bool song_loaded = false;
};

TEST_F(ViewerOnMadeReport, ShowsThePagesPlacesThePhotographsAndPlaysTheSong) {
    // The observer holds a pointer to this fixture, so it is set just before the viewer runs and
    // removed once it returns.
    ptc_set_frame_observer(&ViewerOnMadeReport::observe, this);
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    ptc_set_frame_observer(nullptr, nullptr);
    EXPECT_TRUE(dialogs.message_boxes().empty());
    EXPECT_TRUE(song_loaded);
    EXPECT_TRUE(song_heard) << "song 1 is silent";

    const std::unique_ptr<RawImage> background = background_image();
    // Sets, because several frames may show the same page or photograph and each should count
    // once.
    std::set<int> pages, pictures;
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto [section, page, picture] = shown[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        // Frames of sections other than the report and the pictures are not compared. Page numbers
        // are 0-based here and 1-based in entry names.
        if (section == SECTION_REPORT) {
            const std::vector<uint8_t> tga = entry(page_name(page + 1));
            const std::unique_ptr<RawImage> image = targa_decode(tga.data(), tga.size());
            ASSERT_TRUE(image);
            EXPECT_TRUE(band_equals(frames[i], *image)) << "page " << page + 1;
            pages.insert(page);
        } else if (section == SECTION_PICTURES) {
            EXPECT_TRUE(picture_in_place(frames[i], picture, *background)) << picture + 1;
            pictures.insert(picture);
        }
    }
    // The loop checks only frames that occurred, so these counts are what prove that every page
    // and every photograph was reached.
    EXPECT_EQ(pages.size(), static_cast<size_t>(REPORT_PAGE_COUNT));
    EXPECT_EQ(pictures.size(), static_cast<size_t>(PHOTO_COUNT));
}

} // namespace
