// The tour on the video's clock: the whole viewer headless, its frames presented into a
// recording target that moves a frame clock on, as a capture's encoder does, so that every
// frame's time is its number.
#include "app/key_list.h"
#include "app/tour.h"
#include "platform/perf_counter.h"
#include "tests/app/viewer_harness.h"
#include "tests/support/recording_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int64_t PAGE_MS = 100; // --tour=0.1: photographs 50 ms

struct Shown {
    int section, page, picture;
};

class TourTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // Photographs 1 to 7 only: the tour shows gallery entries 0 to 6.
        std::filesystem::remove(content_path(picture_name(38)));
        perf_counter_use(&clock);
        target.keep_frames = false; // the harness keeps them already
        frame_limit = 400;
        on_frame = [this](int, const PixelSurface&) {
            shown.push_back(
                {main_loop_current_section(), report_current_page(), gallery_current_index()});
        };
    }
    void TearDown() override {
        ptc_set_key_source(nullptr);
        perf_counter_use(nullptr);
        ViewerTest::TearDown();
    }

    // What the frame composed ms into the main loop shows: frame k is composed at
    // (k - 1) / 60 s, after the loading screen's frame 0.
    const Shown& at_ms(int64_t ms) {
        const size_t frame = static_cast<size_t>(1 + ms * 60 / 1000);
        EXPECT_LT(frame, shown.size()) << ms << " ms";
        return shown.at(std::min(frame, shown.size() - 1));
    }

    void expect_shows(int64_t ms, int section, int index) {
        const Shown& s = at_ms(ms);
        EXPECT_EQ(s.section, section) << ms << " ms";
        if (section == SECTION_REPORT) {
            EXPECT_EQ(s.page, index) << ms << " ms";
        }
        if (section == SECTION_PICTURES) {
            EXPECT_EQ(s.picture, index) << ms << " ms";
        }
    }

    FrameClock clock{60};
    RecordingTarget target{&clock};
    std::vector<Shown> shown;
};

struct Stop {
    int64_t ms; // a time inside the stop
    int section, index;
};

// One pass: the instructions 100 ms, the eleven pages 100 ms each, the seven photographs 50 ms
// each, the credits and the music page 100 ms each, then Escape at 1750 ms.
const Stop ONE_PASS[] = {
    {50, SECTION_HELP, 0},       {150, SECTION_REPORT, 0},    {250, SECTION_REPORT, 1},
    {1150, SECTION_REPORT, 10},  {1225, SECTION_PICTURES, 0}, {1275, SECTION_PICTURES, 1},
    {1525, SECTION_PICTURES, 6}, {1600, SECTION_CREDITS, 0},  {1700, SECTION_MUSIC, 0},
};

TEST_F(TourTest, OnePassShowsEachStopInTurnAndEndsWithEscape) {
    Tour tour(PAGE_MS, true);
    ptc_set_key_source(&tour);
    ASSERT_EQ(run({}, false), 0);
    EXPECT_EQ(tour.pass_ms(), 1750);
    for (const Stop& stop : ONE_PASS)
        expect_shows(stop.ms, stop.section, stop.index);
    EXPECT_EQ(static_cast<int64_t>(target.presented), tour_frames_until(1750, 60));
    EXPECT_EQ(shown.back().section, SECTION_MUSIC);
    EXPECT_TRUE(main_loop_quit_requested());
    // The tour's keys came one a frame through the main loop: the pages turned one by one.
    for (size_t k = 1; k < shown.size(); ++k)
        if (shown[k].section == SECTION_REPORT && shown[k - 1].section == SECTION_REPORT) {
            EXPECT_LE(shown[k].page - shown[k - 1].page, 1) << "frame " << k;
        }
}

TEST_F(TourTest, RoundAndRoundItComesBackToTheFirstPage) {
    Tour tour(PAGE_MS, false);
    ptc_set_key_source(&tour);
    ASSERT_EQ(run({{140, {}}}), 0); // the harness's Escape, as the reader's, after frame 141
    for (const Stop& stop : ONE_PASS)
        expect_shows(stop.ms, stop.section, stop.index);
    // The second pass goes up to the report and on to page 1, then turns the pages again.
    expect_shows(1750 + 70, SECTION_REPORT, 0);
    expect_shows(1750 + 150, SECTION_REPORT, 1);
}

TEST_F(TourTest, TheReadersKeyHandsControlBack) {
    Tour tour(PAGE_MS, false);
    ptc_set_key_source(&tour);
    bool source_gone = false;
    on_frame = [&](int index, const PixelSurface&) {
        shown.push_back(
            {main_loop_current_section(), report_current_page(), gallery_current_index()});
        if (index == 34)
            source_gone = ptc_key_source() == nullptr;
    };
    // After frame 33 (report page 5, 533 ms in) the reader presses Down, and waits.
    ASSERT_EQ(run({{33, {KEY_DOWN}}, {250, {}}}), 0);
    ASSERT_GT(shown.size(), 250u);
    EXPECT_EQ(shown[33].section, SECTION_REPORT);
    EXPECT_EQ(shown[33].page, 4);
    EXPECT_TRUE(source_gone);
    // The key acts as usual, and from there on nothing moves but what the reader asks.
    for (size_t k = 34; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].section, SECTION_PICTURES) << "frame " << k;
        EXPECT_EQ(shown[k].picture, 0) << "frame " << k;
        EXPECT_EQ(shown[k].page, 4) << "frame " << k;
    }
}

// From anywhere, the keys to a stop: off the instructions first, the section, then the page or
// the shorter way to the picture.
TEST_F(TourTest, KeysToAStopFollowTheNavigation) {
    ASSERT_TRUE(pak_init(nullptr, "data/"));
    report_load();
    screen_create_content();
    main_loop_set_start_sections();
    EXPECT_EQ(tour_keys_to(SECTION_REPORT, 0), std::vector<int>{KEY_ENTER});
    EXPECT_EQ(tour_keys_to(SECTION_MUSIC, 0),
              (std::vector<int>{KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_DOWN}));
    main_loop_handle_key(KEY_ENTER);
    EXPECT_EQ(tour_keys_to(SECTION_REPORT, 2), (std::vector<int>{KEY_RIGHT, KEY_RIGHT}));
    main_loop_handle_key(KEY_DOWN);
    EXPECT_EQ(tour_keys_to(SECTION_PICTURES, 3), std::vector<int>(3, KEY_RIGHT));
    EXPECT_EQ(tour_keys_to(SECTION_PICTURES, 36), std::vector<int>(2, KEY_LEFT));
    EXPECT_EQ(tour_keys_to(SECTION_REPORT, 10),
              (std::vector<int>{KEY_UP, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT,
                                KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}));
    EXPECT_EQ(tour_keys_to(SECTION_HELP, 0), std::vector<int>{KEY_F1});
}

TEST(TourFrames, TheEscapeGoesInAtTheFirstTickThatReadsItsTime) {
    EXPECT_EQ(tour_frames_until(0, 60), 1);
    EXPECT_EQ(tour_frames_until(16, 60), 2);
    EXPECT_EQ(tour_frames_until(17, 60), 3);
    EXPECT_EQ(tour_frames_until(100, 60), 7);
    EXPECT_EQ(tour_frames_until(1750, 60), 106);
    EXPECT_EQ(tour_photo_ms(8000), 4000);
}

} // namespace
