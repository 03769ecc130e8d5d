// The viewer run whole, headless: frames, navigation, paging, the gallery and the keys.
#include "tests/app/viewer_harness.h"

#include <gtest/gtest.h>

namespace {

// Runs the whole viewer on scripted keys and checks the recorded frames, the section recorded with
// each frame, and the calls made to the sound library. Frame 0 is the loading screen and frame 1
// the instructions; a key read in one frame shows its effect in the next. With one_per_frame the
// key at index i therefore shows in frames[i + 2], and the frame numbers in the tests follow from
// that. Tests that need missing content delete files before calling run, and on_frame lets a test
// act or look while the viewer is running. These two codes stand for keys the viewer gives no
// meaning of their own.
constexpr int KEY_A = 65;
constexpr int KEY_Z = 90;

uint32_t colour_of(const std::string& name) {
    return content_colour(name);
}

// A flare shows at its place: the blend of an opaque flare at intensity 0.6 or more leaves
// mostly the flare's colour.
bool flare_visible(const Frame& frame, int n) {
    // n counts from 0 while the flare files count from 1: n = 0 is "flare1.tga".
    uint32_t flare = colour_of("flare" + std::to_string(n + 1) + ".tga");
    uint32_t p = pixel(frame, FLARE_X[n] + FLARE_SIZE / 2, FLARE_Y[n] + FLARE_SIZE / 2);
    // Channels of content colours run from 0x20 to 0xe4, 196 apart at most. If 40% of another
    // content colour shows through, a channel moves by about 78, inside the tolerance of 0x60
    // (96). Such a wide tolerance could also accept the bare background, so both background
    // colours are ruled out by exact comparison.
    return colour_near(p, flare, 0x60) && rgb(p) != rgb(BACKGROUND_OUTSIDE) &&
           rgb(p) != rgb(BACKGROUND_BAND);
}

TEST_F(ViewerTest, LoadingScreenThenInstructionsThenPageOne) {
    // Right is read on the instructions screen, where it only leaves for the report. It must not
    // also turn the page, hence page index 0 and "page01.tga" in frame 2.
    ASSERT_EQ(run({{1, {KEY_RIGHT}}}), 0);
    ASSERT_EQ(frames.size(), 3u);

    const Frame& loading = frames[0];
    EXPECT_EQ(rgb(pixel(loading, 400, 50)), rgb(BACKGROUND_OUTSIDE));
    EXPECT_TRUE(band_shows(loading, "loading.tga"));
    EXPECT_EQ(lit_entry(loading), SECTION_HELP);
    for (int n = 0; n < 3; ++n) // at full strength the opaque flares cover their squares
        EXPECT_EQ(rgb(pixel(loading, FLARE_X[n] + 3, FLARE_Y[n] + 3)),
                  rgb(colour_of("flare" + std::to_string(n + 1) + ".tga")));

    const Frame& first = frames[1];
    EXPECT_EQ(rgb(pixel(first, 400, 50)), rgb(BACKGROUND_OUTSIDE));
    EXPECT_EQ(rgb(pixel(first, 400, 590)), rgb(BACKGROUND_OUTSIDE));
    EXPECT_EQ(lit_entry(first), SECTION_HELP);
    EXPECT_TRUE(band_shows(first, "instructions.tga"));
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(flare_visible(first, n)) << "flare " << n + 1;

    const Frame& after_right = frames[2];
    EXPECT_TRUE(band_shows(after_right, "page01.tga"));
    EXPECT_EQ(lit_entry(after_right), SECTION_REPORT);
    EXPECT_EQ(report_current_page(), 0);
    EXPECT_EQ(sections, (std::vector<int>{SECTION_HELP, SECTION_HELP, SECTION_REPORT}));
}

TEST_F(ViewerTest, HighlightIsDrawnAtItsOwnSize) {
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN})), 0);
    for (int section = SECTION_REPORT; section <= SECTION_MUSIC; ++section) {
        // A leaves the instructions, so the report shows in frame 2 and each Down adds one frame
        // and one section. The index works because SECTION_REPORT is 0 and the sections follow in
        // menu order: the pictures, section 1, are in frame 3.
        const Frame& frame = frames[static_cast<size_t>(section) + 2];
        const HighlightImage& h = HIGHLIGHTS[section];
        uint32_t lit = rgb(colour_of(h.name));
        int x = MENU_X, y = MENU_Y[section];
        EXPECT_EQ(lit_entry(frame), section);
        EXPECT_EQ(rgb(pixel(frame, x, y)), lit);
        // The last lit pixel is at w - 1, h - 1. The pixels one step right, below and left must
        // still be background, so a highlight drawn at another entry's size fails here.
        EXPECT_EQ(rgb(pixel(frame, x + h.w - 1, y + h.h - 1)), lit);
        EXPECT_EQ(rgb(pixel(frame, x + h.w, y + h.h - 1)), rgb(BACKGROUND_OUTSIDE));
        EXPECT_EQ(rgb(pixel(frame, x + h.w - 1, y + h.h)), rgb(BACKGROUND_OUTSIDE));
        EXPECT_EQ(rgb(pixel(frame, x - 1, y)), rgb(BACKGROUND_OUTSIDE));
    }
}

// One row of the section table: the keys pressed from the instructions screen on, one per
// frame, and what the last frame shows.
struct TransitionCase {
    // Serves both as the printed description and, with its punctuation replaced, as the test's
    // name, so it has to stay unique among the rows.
    const char* row;
    std::vector<int> keys;
    int section;         // current section afterwards
    const char* content; // the image the band shows
};

// GoogleTest finds this overload by the argument's type and prints the row's text instead of the
// raw bytes of the struct.
void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.row;
}

class TransitionTest : public ViewerTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, LastFrameShowsTheSection) {
    const TransitionCase& c = GetParam();
    ASSERT_EQ(run(one_per_frame(c.keys)), 0);
    // One frame for the loading screen, one for the instructions and one after each key.
    ASSERT_EQ(frames.size(), c.keys.size() + 2);
    const Frame& last = frames.back();
    EXPECT_EQ(sections.back(), c.section);
    EXPECT_EQ(lit_entry(last), c.section);
    // The tolerance of 6 allows for JPEG coding in the picture rows; the Targa rows pass through
    // the same check.
    EXPECT_TRUE(band_is(last, colour_of(c.content), 6));
}

// Rows that test a return or a key without effect first move off the starting page or picture
// where they can. "F1 then Left" goes to "2.jpg" first, so a Left that also stepped would show
// "1.jpg" and fail.
const TransitionCase transition_cases[] = {
    {"any key leaves the instructions", {KEY_A}, SECTION_REPORT, "page01.tga"},
    {"Enter leaves the instructions", {KEY_ENTER}, SECTION_REPORT, "page01.tga"},
    {"F1 on the report", {KEY_A, KEY_F1}, SECTION_HELP, "instructions.tga"},
    {"F1 on the music page",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_F1},
     SECTION_HELP,
     "instructions.tga"},
    {"Down from the report", {KEY_A, KEY_DOWN}, SECTION_PICTURES, "1.jpg"},
    {"Down from the pictures", {KEY_A, KEY_DOWN, KEY_DOWN}, SECTION_CREDITS, "credits.tga"},
    {"Down from the credits", {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN}, SECTION_MUSIC, "music.tga"},
    {"Down on the music page",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN},
     SECTION_MUSIC,
     "music.tga"},
    {"Up from the music page",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP},
     SECTION_CREDITS,
     "credits.tga"},
    {"Up from the credits", {KEY_A, KEY_DOWN, KEY_DOWN, KEY_UP}, SECTION_PICTURES, "1.jpg"},
    {"Up from the pictures", {KEY_A, KEY_DOWN, KEY_UP}, SECTION_REPORT, "page01.tga"},
    {"Up on the report", {KEY_A, KEY_UP}, SECTION_REPORT, "page01.tga"},
    {"Left on the credits", {KEY_A, KEY_DOWN, KEY_DOWN, KEY_LEFT}, SECTION_CREDITS, "credits.tga"},
    {"Right on the credits",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_RIGHT},
     SECTION_CREDITS,
     "credits.tga"},
    {"Left on the music page",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_LEFT},
     SECTION_MUSIC,
     "music.tga"},
    {"Right on the music page",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RIGHT},
     SECTION_MUSIC,
     "music.tga"},
    {"Enter on the report", {KEY_A, KEY_RIGHT, KEY_ENTER}, SECTION_REPORT, "page02.tga"},
    {"an unlisted key on the pictures",
     {KEY_A, KEY_DOWN, KEY_RIGHT, KEY_Z},
     SECTION_PICTURES,
     "2.jpg"},
    {"Left on the pictures",
     {KEY_A, KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_LEFT},
     SECTION_PICTURES,
     "2.jpg"},
    {"F1 then F1 returns to the same page",
     {KEY_A, KEY_RIGHT, KEY_RIGHT, KEY_F1, KEY_F1},
     SECTION_REPORT,
     "page03.tga"},
    {"F1 then Left returns without stepping",
     {KEY_A, KEY_DOWN, KEY_RIGHT, KEY_F1, KEY_LEFT},
     SECTION_PICTURES,
     "2.jpg"},
    {"F1 then Down returns to the music page",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_F1, KEY_DOWN},
     SECTION_MUSIC,
     "music.tga"},
    {"F1 then Up returns to the credits",
     {KEY_A, KEY_DOWN, KEY_DOWN, KEY_F1, KEY_UP},
     SECTION_CREDITS,
     "credits.tga"},
};

INSTANTIATE_TEST_SUITE_P(Rows, TransitionTest, ::testing::ValuesIn(transition_cases),
                         [](const ::testing::TestParamInfo<TransitionCase>& info) {
                             std::string name = info.param.row;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names: "Down from the report" becomes "Down_from_the_report".
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(ViewerTest, ReportPagesTurnWithWrapAround) {
    // Left from page 1 wraps to page 11 and Right wraps back, so frame 4 shows page 1 again before
    // the full round starts.
    std::vector<int> keys = {KEY_A, KEY_LEFT, KEY_RIGHT};
    for (int i = 0; i < REPORT_PAGE_COUNT; ++i)
        keys.push_back(KEY_RIGHT);
    ASSERT_EQ(run(one_per_frame(keys)), 0);
    EXPECT_TRUE(band_shows(frames[2], "page01.tga"));
    EXPECT_TRUE(band_shows(frames[3], "page11.tga"));
    EXPECT_TRUE(band_shows(frames[4], "page01.tga"));
    // After i Rights the page is i % 11 + 1: i = 10 gives page 11 and i = 11 gives page 1 again.
    // The 11 here has to agree with REPORT_PAGE_COUNT.
    for (int i = 1; i <= REPORT_PAGE_COUNT; ++i)
        EXPECT_TRUE(band_shows(frames[4 + static_cast<size_t>(i)], page_name(i % 11 + 1)))
            << "after " << i << " Rights";
    EXPECT_EQ(report_current_page(), 0);
}

TEST_F(ViewerTest, LeavingTheReportKeepsItsPage) {
    // The three Rights reach page 4 in frame 5; Down shows the pictures in frame 6 and Up returns
    // in frame 7.
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_UP})), 0);
    EXPECT_TRUE(band_is(frames[6], colour_of("1.jpg"), 6));
    EXPECT_TRUE(band_shows(frames[7], "page04.tga"));
}

TEST_F(ViewerTest, GalleryFromTheFirstPictureLeftShowsTheLast) {
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_DOWN, KEY_LEFT, KEY_RIGHT})), 0);
    EXPECT_TRUE(band_is(frames[3], colour_of("1.jpg"), 6));
    // "38.jpg" is 400 x 450: centred, the cleared band on both sides.
    const Frame& last_picture = frames[4];
    EXPECT_TRUE(colour_near(pixel(last_picture, 400, 300), colour_of("38.jpg"), 6));
    // (800 - 400) / 2 = 200, so the picture covers columns 200 to 599, and columns 199 and 600 are
    // the first ones outside it.
    EXPECT_TRUE(colour_near(pixel(last_picture, 200, 300), colour_of("38.jpg"), 6));
    EXPECT_EQ(rgb(pixel(last_picture, 199, 300)), rgb(BACKGROUND_BAND));
    EXPECT_EQ(rgb(pixel(last_picture, 600, 300)), rgb(BACKGROUND_BAND));
    EXPECT_TRUE(band_is(frames[5], colour_of("1.jpg"), 6));
}

// Where each picture of the content set lands in the frame's band.
TEST_F(ViewerTest, PicturesLandInTheirRectangles) {
    ASSERT_EQ(run(one_per_frame(
                  {KEY_A, KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT})),
              0);
    struct Expect {
        size_t frame;
        const char* name;
        int left, top, right, bottom; // in the content band
    };
    const Expect expects[] = {
        {3, "1.jpg", 0, 0, 800, 450}, {4, "2.jpg", 0, 0, 800, 450},   {5, "3.jpg", 0, 75, 800, 375},
        {6, "4.jpg", 0, 0, 800, 450}, {7, "5.jpg", 100, 0, 700, 450}, {8, "6.jpg", 0, 0, 800, 450},
    };
    // The grid is sampled every 9 columns and 7 rows, so an edge is pinned only to within a step:
    // for "5.jpg", with its left edge at 100, column 99 must be band and column 108 picture.
    for (const Expect& e : expects) {
        const Frame& frame = frames[e.frame];
        uint32_t picture = colour_of(e.name);
        for (int y = 0; y < 450; y += 7) {
            for (int x = 0; x < 800; x += 9) {
                // Flare 2 is drawn over the band here and would change the colours. The rows are
                // compared in frame coordinates, so CONTENT_TOP is added to y.
                if (x >= 560 && y + CONTENT_TOP >= 512 && y + CONTENT_TOP < 534)
                    continue; // flare 2
                bool inside = x >= e.left && x < e.right && y >= e.top && y < e.bottom;
                uint32_t p = pixel(frame, x, y + CONTENT_TOP);
                // Assertions that stop at the first wrong pixel keep a misplaced picture from
                // printing thousands of failures. Picture pixels get the JPEG tolerance, while the
                // cleared band must match exactly.
                if (inside)
                    ASSERT_TRUE(colour_near(p, picture, 6))
                        << e.name << " at (" << x << ", " << y << ")";
                else
                    ASSERT_EQ(rgb(p), rgb(BACKGROUND_BAND))
                        << e.name << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(ViewerTest, NeighboursAreDecodedAfterTheFrameThatShowsThePicture) {
    std::vector<std::pair<bool, bool>> neighbours_cached; // (index 1, index 37) at each frame
    // Indexes count from 0, so the picture on show is index 0, "1.jpg". Its neighbours are index 1
    // and, wrapping round, index 37, "38.jpg".
    on_frame = [&](int, const PixelSurface&) {
        neighbours_cached.emplace_back(gallery_has_picture(1), gallery_has_picture(37));
    };
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_DOWN})), 0);
    // Frame 3 is the first to show the gallery; its neighbours are decoded after it.
    EXPECT_EQ(neighbours_cached[3], std::make_pair(false, false));
    // After the run the picture on show and its two neighbours are cached, and nothing else is.
    EXPECT_TRUE(gallery_has_picture(0));
    EXPECT_TRUE(gallery_has_picture(1));
    EXPECT_TRUE(gallery_has_picture(37));
    EXPECT_EQ(gallery_cached_count(), 3);
}

TEST_F(ViewerTest, MissingPictureShowsTheBandAndIsTriedAgain) {
    std::filesystem::remove(content_path("7.jpg"));
    // Down shows "1.jpg" in frame 3 and each Right moves on by one, so "7.jpg" is due in frame 9.
    // The file is written once that frame has been composed without it. Left then comes back to it
    // in frame 11, which would still show the bare band if the failed load were remembered.
    on_frame = [&](int index, const PixelSurface&) {
        if (index == 9) // the user has seen the gap; now the file turns up
            write_solid_jpeg("7.jpg", 800, 450);
    };
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_DOWN, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT,
                                 KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT})),
              0);
    EXPECT_TRUE(band_is(frames[9], BACKGROUND_BAND));  // index 6, "7.jpg"
    EXPECT_TRUE(band_is(frames[10], BACKGROUND_BAND)); // index 7, "8.jpg" is not in the set
    EXPECT_TRUE(band_is(frames[11], colour_of("7.jpg"), 6));
}

TEST_F(ViewerTest, SeveralWaitingKeysAreHandledOnePerFrameInOrder) {
    // All five keys are waiting at frame 1, yet each gets a frame of its own: the sections list
    // has two frames before the first key takes effect and five after.
    ASSERT_EQ(run({{1, {KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_UP, KEY_F1}}}), 0);
    EXPECT_EQ(sections,
              (std::vector<int>{SECTION_HELP, SECTION_HELP, SECTION_REPORT, SECTION_PICTURES,
                                SECTION_CREDITS, SECTION_PICTURES, SECTION_HELP}));
    EXPECT_TRUE(band_shows(frames[2], "page01.tga"));
    EXPECT_TRUE(band_is(frames[3], colour_of("1.jpg"), 6));
    EXPECT_TRUE(band_shows(frames[4], "credits.tga"));
    EXPECT_TRUE(band_shows(frames[6], "instructions.tga"));
}

// Escape ends the viewer from wherever it is: the frame in which it is read is the last.
TEST_F(ViewerTest, EscapeEndsTheViewerWithoutAnotherFrame) {
    const std::vector<std::vector<int>> ways_there = {
        {},                                    // the instructions screen
        {KEY_A},                               // the report
        {KEY_A, KEY_DOWN},                     // the pictures
        {KEY_A, KEY_DOWN, KEY_DOWN},           // the credits
        {KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN}, // the music page
        {KEY_A, KEY_DOWN, KEY_F1},             // the instructions again
    };
    for (const std::vector<int>& keys : ways_there) {
        // The viewer's state is global, so each run in this loop has to start afresh.
        reset_viewer_state();
        auto script = one_per_frame(keys);
        // The keys take frames 1 to keys.size(), so Escape is read in the frame that shows where
        // they led: after A alone it is read in frame 2, on the report.
        int escape_frame = static_cast<int>(keys.size()) + 1;
        // The Down waiting behind Escape must not be handled; the frame count below would grow if
        // the viewer went on to it.
        script[escape_frame] = {KEY_ESCAPE, KEY_DOWN};
        ASSERT_EQ(run(script, false), 0);
        EXPECT_EQ(frames.size(), static_cast<size_t>(escape_frame) + 1)
            << keys.size() << " keys before Escape";
        EXPECT_TRUE(main_loop_quit_requested());
    }
}

TEST_F(ViewerTest, SongKeysActOnlyOnTheMusicPage) {
    // The first 2 only leaves the instructions, and the 2 and Tab after Down fall on the pictures.
    // After F1 another 2 only returns to the music page; the next 2 and the first 1 switch songs,
    // and the repeated 1 adds no call.
    ASSERT_EQ(run(one_per_frame({KEY_2, KEY_DOWN, KEY_2, KEY_TAB, KEY_DOWN, KEY_DOWN, KEY_F1, KEY_2,
                                 KEY_2, KEY_1, KEY_1, KEY_F1, KEY_TAB})),
              0);
    // Load k gives handle k: songs 1, 2, 3 are handles 1, 2, 3.
    const std::vector<std::string> expected = {
        "init 44100 32 0", "load 1 " + std::to_string(song_bytes(0).size()),
        "load 2 " + std::to_string(song_bytes(1).size()),
        "load 3 " + std::to_string(song_bytes(2).size()), "play 1",
        // 2 and Tab on the report and the pictures, 2 returning from F1: nothing. Then on
        // the music page 2 switches, 2 again changes nothing, 1 switches back.
        "stopall", "play 2", "stopall", "play 1",
        // F1, then Tab returning to the music page: nothing.
        "free 1", "free 2", "free 3", "close"};
    EXPECT_EQ(music.calls, expected);
    EXPECT_EQ(songs_current(), 1);
}

TEST_F(ViewerTest, TabOnTheMusicPageStartsTheHiddenSong) {
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_TAB})), 0);
    EXPECT_EQ(songs_current(), 3);
    // Closing down adds four calls after the last play, three frees and the close, so "play 3" is
    // fifth from the end and its "stopall" sixth.
    EXPECT_EQ(music.calls[music.calls.size() - 6], "stopall");
    EXPECT_EQ(music.calls[music.calls.size() - 5], "play 3");
}

TEST_F(ViewerTest, MissingImagesAreSkippedAndTheRestShows) {
    for (const char* name :
         {"loading.tga", "flare2.tga", "pictures-hilite.tga", "page02.tga", "credits.tga", "1.jpg"})
        std::filesystem::remove(content_path(name));
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_DOWN})), 0);
    EXPECT_TRUE(band_is(frames[0], BACKGROUND_BAND)); // no loading image
    EXPECT_TRUE(band_shows(frames[1], "instructions.tga"));
    EXPECT_TRUE(band_shows(frames[2], "page01.tga"));
    EXPECT_TRUE(band_is(frames[3], BACKGROUND_BAND)); // page 2 missing
    EXPECT_TRUE(band_shows(frames[4], "page03.tga"));
    EXPECT_TRUE(band_is(frames[5], BACKGROUND_BAND)); // "1.jpg" missing
    // lit_entry gives SECTION_HELP when no menu entry is lit, as on the instructions screen.
    EXPECT_EQ(lit_entry(frames[5]), SECTION_HELP);    // and its highlight too
    EXPECT_TRUE(band_is(frames[6], BACKGROUND_BAND)); // credits missing
    EXPECT_EQ(lit_entry(frames[6]), SECTION_CREDITS);
    EXPECT_TRUE(band_shows(frames[7], "music.tga"));
    EXPECT_TRUE(flare_visible(frames[7], 0));
    // Flare 2 lies over the content band, so without its image the music page shows through at
    // that place.
    EXPECT_EQ(rgb(pixel(frames[7], FLARE_X[1] + 8, FLARE_Y[1] + 8)),
              rgb(colour_of("music.tga"))); // flare 2 missing
    EXPECT_TRUE(flare_visible(frames[7], 2));
}

TEST_F(ViewerTest, MissingBackgroundShowsBlack) {
    std::filesystem::remove(content_path("background.tga"));
    std::filesystem::remove(content_path("page01.tga"));
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_RIGHT})), 0);
    for (const Frame& frame : frames) {
        EXPECT_EQ(rgb(pixel(frame, 400, 50)), 0u);
        EXPECT_EQ(rgb(pixel(frame, 400, 590)), 0u);
    }
    EXPECT_TRUE(band_shows(frames[1], "instructions.tga"));
    // The band is cleared to the background's own pixels, which are black when that image is
    // missing.
    EXPECT_TRUE(band_is(frames[2], 0)); // page 1 missing: the cleared band is black
    EXPECT_TRUE(band_shows(frames[3], "page02.tga"));
}

TEST_F(ViewerTest, EmptyContentFolderStillRunsAndQuits) {
    std::filesystem::remove_all("data");
    // The folder is put back so that the viewer meets an empty folder, not an absent one.
    std::filesystem::create_directories("data");
    ASSERT_EQ(run(one_per_frame({KEY_A, KEY_DOWN, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_TAB})), 0);
    for (const Frame& frame : frames)
        EXPECT_TRUE(
            std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return rgb(p) == 0; }));
    // With no song files there are no loads and no frees. Tab on the music page still stops the
    // sound, but no play follows.
    EXPECT_EQ(music.calls, (std::vector<std::string>{"init 44100 32 0", "stopall", "close"}));
}

} // namespace
