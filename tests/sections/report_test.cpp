/*
 * Checks paging through the report: which page a step leads to, and what is drawn for it. Each
 * page is a solid TGA of its own colour, so the centre pixel tells which page was shown. Tests
 * that need a missing, broken or odd-sized page change the files before calling report_load. Page
 * indices count from 0, file numbers from 1.
 */
#include "sections/report.h"

#include "pak/pak.h"
#include "render/image_surface.h"
#include "tests/app/content_set.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Left at the centre after a show, it means that no page was drawn.
constexpr uint32_t MARKER = 0xff123456;

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int number = 1; number <= REPORT_PAGE_COUNT; ++number)
            write_solid_tga(page_name(number), 800, 450);
        ASSERT_TRUE(pak_init(nullptr, "data/"));
    }
    // The report is released while the archive is still open, and both before dir removes the
    // folder.
    void TearDown() override {
        report_release();
        pak_shutdown();
    }

    // Clears the target to the marker, then shows with step; returns the colour at the centre.
    uint32_t show(int step) {
        std::fill_n(target.pixels(), 800 * 450, MARKER);
        report_show(target, step);
        return target.pixels()[225 * 800 + 400];
    }

    TempDir dir{true};
    PixelSurface target{800, 450, format_rgb32()};
};

// Compared exactly, without a tolerance: the colour survives the TGA file unchanged.
uint32_t page_colour(int number) {
    return content_colour(page_name(number));
}

TEST_F(ReportTest, FirstShowIsPageOneDrawnWhole) {
    report_load();
    EXPECT_EQ(show(REPORT_STAY), page_colour(1));
    EXPECT_EQ(report_current_page(), 0);
    EXPECT_TRUE(std::all_of(target.pixels(), target.pixels() + 800 * 450,
                            [](uint32_t p) { return p == page_colour(1); }));
}

TEST_F(ReportTest, PagingWrapsAtBothEnds) {
    report_load();
    EXPECT_EQ(show(REPORT_PREVIOUS), page_colour(11));
    EXPECT_EQ(report_current_page(), 10);
    EXPECT_EQ(show(REPORT_NEXT), page_colour(1));
    EXPECT_EQ(report_current_page(), 0);
    for (int number = 2; number <= 11; ++number)
        EXPECT_EQ(show(REPORT_NEXT), page_colour(number)) << "page " << number;
    EXPECT_EQ(show(REPORT_NEXT), page_colour(1));
}

TEST_F(ReportTest, ElevenStepsComeBackFromAnyPage) {
    report_load();
    // start is a number of extra steps, not a page. The page carries over between rounds, which
    // therefore begin at 0, 1, 3, 6, 10 and so on, wrapping at the end.
    for (int start = 0; start < REPORT_PAGE_COUNT; ++start) {
        for (int i = 0; i < start; ++i)
            show(REPORT_NEXT);
        int page = report_current_page();
        for (int i = 0; i < REPORT_PAGE_COUNT; ++i)
            show(REPORT_NEXT);
        EXPECT_EQ(report_current_page(), page);
        for (int i = 0; i < REPORT_PAGE_COUNT; ++i)
            show(REPORT_PREVIOUS);
        EXPECT_EQ(report_current_page(), page);
    }
}

// Two steps lead to index 2, which is file number 3; a value that is no known step must act like
// REPORT_STAY.
TEST_F(ReportTest, StayAndUnknownStepsRedrawWithoutMoving) {
    report_load();
    show(REPORT_NEXT);
    show(REPORT_NEXT);
    for (int step : {REPORT_STAY, 3, -1, 1000}) {
        EXPECT_EQ(show(step), page_colour(3)) << "step " << step;
        EXPECT_EQ(report_current_page(), 2);
    }
}

// Page 2 is absent and page 3 is no TGA. Both leave the target untouched, yet the index moves on,
// so the third step reaches page 4.
TEST_F(ReportTest, MissingPageDrawsNothingAndPagingGoesOn) {
    std::filesystem::remove(content_path(page_name(2)));
    write_file(content_path(page_name(3)), std::string("not a targa"));
    report_load();
    EXPECT_EQ(show(REPORT_NEXT), MARKER);
    EXPECT_EQ(report_current_page(), 1);
    EXPECT_EQ(show(REPORT_NEXT), MARKER);
    EXPECT_EQ(show(REPORT_NEXT), page_colour(4));
}

// The page is half the target's size each way; the first and last pixels show that scaling reaches
// both corners.
TEST_F(ReportTest, PageOfAnotherSizeIsScaledOntoTheWholeTarget) {
    write_solid_tga(page_name(1), 400, 225);
    report_load();
    show(REPORT_STAY);
    EXPECT_EQ(target.pixels()[0], page_colour(1));
    EXPECT_EQ(target.pixels()[449 * 800 + 799], page_colour(1));
}

} // namespace
