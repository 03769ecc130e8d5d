/*
 * Drives the gallery through its free functions and checks three things together: the index that
 * stepping moves, the small cache of decoded pictures, and the queue of neighbours still to
 * decode. Each show decodes at most the current picture and queues uncached neighbours;
 * gallery_load_pending decodes those later, so the tests call the two in turn. The gallery keeps
 * its state between calls, so the fixture resets it on both sides of a test. Indices count from 0
 * and file names from 1: index 6 is "7.jpg".
 */
#include "sections/gallery.h"

#include "pak/pak.h"
#include "render/image_surface.h"
#include "tests/app/content_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Fills the target before a show, so a pixel that still holds it afterwards was not drawn on.
constexpr uint32_t MARKER = 0xff123456;

class GalleryTest : public ::testing::Test {
protected:
    // The member dir has already moved the process into a fresh folder by now, so the relative
    // "data/" lies inside it.
    void SetUp() override {
        gallery_reset();
        ASSERT_TRUE(pak_init(nullptr, "data/"));
    }
    // Runs before the members are destroyed, so the archive is shut down before dir deletes the
    // folder.
    void TearDown() override {
        gallery_reset();
        pak_shutdown();
    }

    // Takes file numbers, not indices, and includes both ends. The width varies with the number
    // (65 for 1, 102 for 38), so no two pictures share a size.
    void write_pictures(int first, int last) {
        for (int number = first; number <= last; ++number)
            write_solid_jpeg(picture_name(number), 64 + number, 48);
    }
    void clear_target() { std::fill_n(target.pixels(), 800 * 450, MARKER); }
    void show(int step) {
        clear_target();
        gallery_show(target, step);
    }
    // Rows are 800 pixels with no padding: at(400, 225), the centre, is element 225 * 800 + 400 =
    // 180400.
    uint32_t at(int x, int y) const { return target.pixels()[y * 800 + x]; }
    // Copies the queue in slot order, so comparisons check the order of decoding as well as the
    // contents.
    std::vector<int> pending() const {
        std::vector<int> queue;
        for (int slot = 0; slot < gallery_pending_count(); ++slot)
            queue.push_back(gallery_pending_at(slot));
        return queue;
    }

    // Declared first, so it is destroyed last; true makes the folder the working directory.
    TempDir dir{true};
    PixelSurface target{800, 450, format_rgb32()};
};

TEST_F(GalleryTest, TableHoldsThirtyEightVisibleJpegNames) {
    for (int i = 0; i < GALLERY_SIZE; ++i) {
        EXPECT_EQ(std::string(gallery_name(i)), picture_name(i + 1));
        EXPECT_TRUE(gallery_is_visible(i));
        EXPECT_FALSE(gallery_has_picture(i));
    }
    EXPECT_EQ(gallery_current_index(), 0);
    EXPECT_EQ(gallery_pending_count(), 0);
}

// From index 0 the next picture, 1, is queued ahead of the previous one, which wraps to 37.
// Colours are compared with a tolerance of 6 because JPEG is lossy.
TEST_F(GalleryTest, FirstShowDecodesTheCurrentPictureAndQueuesBothNeighbours) {
    write_pictures(1, 38);
    show(GALLERY_STAY);
    EXPECT_EQ(gallery_current_index(), 0);
    EXPECT_TRUE(gallery_has_picture(0));
    EXPECT_EQ(gallery_cached_count(), 1);
    EXPECT_EQ(pending(), (std::vector<int>{1, 37}));
    EXPECT_TRUE(colour_near(at(400, 225), content_colour("1.jpg"), 6));
}

TEST_F(GalleryTest, SteppingWrapsAtBothEnds) {
    write_pictures(1, 38);
    show(GALLERY_PREVIOUS);
    EXPECT_EQ(gallery_current_index(), 37);
    EXPECT_TRUE(colour_near(at(400, 225), content_colour("38.jpg"), 6));
    gallery_load_pending();
    show(GALLERY_NEXT);
    EXPECT_EQ(gallery_current_index(), 0);
    EXPECT_TRUE(colour_near(at(400, 225), content_colour("1.jpg"), 6));
    // The second argument is the direction: false steps forward, true backward.
    EXPECT_EQ(gallery_step(37, false), 0);
    EXPECT_EQ(gallery_step(0, true), 37);
}

// gallery_set_current only moves the index: 4 is not decoded by it, so after the step to 5 it
// still has to be queued, behind 6.
TEST_F(GalleryTest, NeighboursAreDecodedOneCallLater) {
    write_pictures(1, 38);
    gallery_set_current(4);
    show(GALLERY_NEXT);
    EXPECT_EQ(gallery_current_index(), 5);
    EXPECT_TRUE(gallery_has_picture(5));
    EXPECT_EQ(gallery_cached_count(), 1);
    EXPECT_EQ(pending(), (std::vector<int>{6, 4}));

    gallery_load_pending();
    EXPECT_TRUE(gallery_has_picture(4));
    EXPECT_TRUE(gallery_has_picture(5));
    EXPECT_TRUE(gallery_has_picture(6));
    EXPECT_EQ(gallery_cached_count(), 3);
    EXPECT_EQ(gallery_pending_count(), 0);
}

// With 4, 5 and 6 cached, moving to 6 shifts the window to 5, 6 and 7: 4 is freed, 7 is queued,
// and the unchanged addresses of 5 and 6 show that their surfaces were kept.
TEST_F(GalleryTest, SteppingForwardFreesTheOldNeighbourAndReusesTheCachedOnes) {
    write_pictures(1, 38);
    gallery_set_current(5);
    show(GALLERY_STAY);
    gallery_load_pending();
    const PixelSurface* five = gallery_picture(5);
    const PixelSurface* six = gallery_picture(6);

    show(GALLERY_NEXT);
    EXPECT_EQ(gallery_current_index(), 6);
    EXPECT_FALSE(gallery_has_picture(4));
    EXPECT_EQ(gallery_picture(5), five);
    EXPECT_EQ(gallery_picture(6), six);
    EXPECT_EQ(pending(), (std::vector<int>{7}));
    EXPECT_TRUE(colour_near(at(400, 225), content_colour("7.jpg"), 6));
}

TEST_F(GalleryTest, StayKeepsTheIndexAndRepairsTheCache) {
    write_pictures(1, 38);
    gallery_set_current(10);
    show(GALLERY_STAY);
    gallery_load_pending();
    gallery_set_current(20); // the cache now belongs to another index
    show(GALLERY_STAY);
    EXPECT_EQ(gallery_current_index(), 20);
    // The surfaces of 9, 10 and 11 are gone; only 20 itself has been decoded so far.
    EXPECT_EQ(gallery_cached_count(), 1);
    EXPECT_EQ(pending(), (std::vector<int>{21, 19}));
}

// Hiding index 6 makes 5 and 7 direct neighbours, for the queue as well as for stepping, so the
// hidden picture is never decoded here.
TEST_F(GalleryTest, HiddenKindIsPassedOverBothWays) {
    write_pictures(1, 38);
    gallery_set_kind(6, 2);
    EXPECT_FALSE(gallery_is_visible(6));
    gallery_set_current(5);
    show(GALLERY_STAY);
    EXPECT_EQ(pending(), (std::vector<int>{7, 4}));
    gallery_load_pending();
    show(GALLERY_NEXT);
    EXPECT_EQ(gallery_current_index(), 7);
    EXPECT_TRUE(colour_near(at(400, 225), content_colour("8.jpg"), 6));
    gallery_load_pending();
    show(GALLERY_PREVIOUS);
    EXPECT_EQ(gallery_current_index(), 5);
    EXPECT_FALSE(gallery_has_picture(6));

    // Enabling a kind shows its entries at once, without setting their kind again.
    gallery_set_kind_enabled(2, true);
    EXPECT_TRUE(gallery_is_visible(6));
    EXPECT_EQ(gallery_step(5, false), 6);
}

// Kinds 2 to 5 start hidden and each has its own switch; values outside that range, negative ones
// included, have no effect on visibility.
TEST_F(GalleryTest, KindsOtherThanTwoToFiveAreAlwaysVisible) {
    const struct {
        int kind;
        bool visible;
    } cases[] = {{0, true},  {1, true}, {2, false}, {3, false},  {4, false},
                 {5, false}, {6, true}, {-1, true}, {1000, true}};
    for (const auto& c : cases) {
        gallery_set_kind(3, c.kind);
        EXPECT_EQ(gallery_is_visible(3), c.visible) << "kind " << c.kind;
    }
    for (int kind = 2; kind <= 5; ++kind) {
        gallery_set_kind(3, kind);
        gallery_set_kind_enabled(kind, true);
        EXPECT_TRUE(gallery_is_visible(3)) << "kind " << kind;
    }
}

// The search for a visible entry must stop after one trip round the table, or it would loop for
// ever here. It ends at its start, so 12 gives 12 in both directions.
TEST_F(GalleryTest, StepWithNothingVisibleEndsWhereItBegan) {
    for (int i = 0; i < GALLERY_SIZE; ++i)
        gallery_set_kind(i, 3);
    EXPECT_EQ(gallery_step(12, false), 12);
    EXPECT_EQ(gallery_step(12, true), 12);
    show(GALLERY_NEXT);
    EXPECT_EQ(gallery_current_index(), 0);
    EXPECT_LE(gallery_pending_count(), gallery_pending_capacity());
}

// The step from 0 passes over 1 to 8 and lands on 9. Both neighbours of 9 are then 9 itself,
// already cached, so nothing is queued.
TEST_F(GalleryTest, OnlyOneVisibleEntryIsItsOwnNeighbour) {
    write_pictures(1, 38);
    for (int i = 0; i < GALLERY_SIZE; ++i)
        gallery_set_kind(i, i == 9 ? 1 : 4);
    show(GALLERY_NEXT);
    EXPECT_EQ(gallery_current_index(), 9);
    EXPECT_EQ(gallery_cached_count(), 1);
    EXPECT_EQ(gallery_pending_count(), 0);
}

TEST_F(GalleryTest, MissingPictureLeavesTheBackgroundAndIsTriedAgain) {
    // Leaves out 7.jpg, the picture of index 6.
    write_pictures(1, 6);
    write_pictures(8, 38);
    gallery_set_current(5);
    show(GALLERY_STAY);
    gallery_load_pending();
    EXPECT_FALSE(gallery_has_picture(6));

    show(GALLERY_NEXT);
    EXPECT_EQ(gallery_current_index(), 6);
    EXPECT_FALSE(gallery_has_picture(6));
    EXPECT_TRUE(std::all_of(target.pixels(), target.pixels() + 800 * 450,
                            [](uint32_t p) { return p == MARKER; }));
    // 5 is still cached from the first show, so only 7 is queued; the failed 6 is the current
    // picture and does not queue itself.
    EXPECT_EQ(pending(), (std::vector<int>{7}));
    gallery_load_pending();

    // The file appears after pak_init and after two failed attempts, so a failure must not be
    // remembered. Moving on to 7 makes 6 a neighbour again.
    write_pictures(7, 7);
    show(GALLERY_NEXT);
    gallery_load_pending();
    EXPECT_TRUE(gallery_has_picture(6)); // queued again as the neighbour of 7
    show(GALLERY_PREVIOUS);
    EXPECT_EQ(gallery_current_index(), 6);
    EXPECT_TRUE(colour_near(at(400, 225), content_colour("7.jpg"), 6));
}

// GALLERY_STAY is enough to retry: a show decodes the current picture whenever the cache lacks it,
// even if the index has not moved.
TEST_F(GalleryTest, MissingCurrentPictureIsLoadedWhenShownAgain) {
    gallery_set_current(6);
    show(GALLERY_STAY);
    EXPECT_FALSE(gallery_has_picture(6));
    write_pictures(7, 7);
    show(GALLERY_STAY);
    EXPECT_TRUE(gallery_has_picture(6));
}

// Mixes one step back with two forward and drains the queue only every seventh round, so entries
// from earlier positions would pile up if they were not dropped. After each show the queue may
// hold only uncached neighbours of the current index.
TEST_F(GalleryTest, QueueNeverGrowsPastItsEndWhateverTheCalls) {
    write_pictures(1, 38);
    for (int round = 0; round < 100; ++round) {
        show(round % 3 == 0 ? GALLERY_PREVIOUS : GALLERY_NEXT);
        ASSERT_LE(gallery_pending_count(), gallery_pending_capacity());
        int current = gallery_current_index();
        for (int slot = 0; slot < gallery_pending_count(); ++slot) {
            int index = gallery_pending_at(slot);
            EXPECT_TRUE(index == gallery_step(current, false) ||
                        index == gallery_step(current, true));
            EXPECT_FALSE(gallery_has_picture(index));
        }
        if (round % 7 == 0)
            gallery_load_pending();
        EXPECT_LE(gallery_cached_count(), 3);
    }
}

// Where a picture of each size lands, and what the content band then shows: the picture
// inside its rectangle, the cleared band around it.
struct RectangleCase {
    int w, h;
    // Right and bottom are exclusive. The rectangle may reach outside the 800 x 450 target, as
    // with top -75, and the picture is then clipped.
    int left, top, right, bottom;
    bool same_size; // the rectangle is the picture's own size: copied pixel for pixel
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RectangleCase; failures then name the size instead of dumping bytes.
void PrintTo(const RectangleCase& c, std::ostream* os) {
    *os << c.w << " x " << c.h;
}

class GalleryRectangleTest : public GalleryTest,
                             public ::testing::WithParamInterface<RectangleCase> {};

// Checks the computed rectangle first, then every pixel of a real show against it, so the
// arithmetic and the drawing have to agree.
TEST_P(GalleryRectangleTest, PictureLandsInItsRectangle) {
    const RectangleCase& c = GetParam();
    ScreenRect rect = gallery_destination(c.w, c.h);
    EXPECT_EQ(rect.left, c.left);
    EXPECT_EQ(rect.top, c.top);
    EXPECT_EQ(rect.right, c.right);
    EXPECT_EQ(rect.bottom, c.bottom);

    // A gradient reveals a copy that is off by a pixel. Scaling would blend a gradient, so scaled
    // cases use one solid colour, which stays the same wherever it is sampled.
    if (c.same_size)
        write_gradient_jpeg("1.jpg", c.w, c.h);
    else
        write_solid_jpeg("1.jpg", c.w, c.h);
    show(GALLERY_STAY);
    const PixelSurface* picture = gallery_picture(0);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width(), c.w);
    ASSERT_EQ(picture->height(), c.h);
    const uint32_t* pic = picture->pixels();

    // Mismatches are counted and checked once, since a check per pixel could report 360000
    // failures.
    int wrong = 0;
    for (int y = 0; y < 450; ++y) {
        for (int x = 0; x < 800; ++x) {
            bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            uint32_t expected = MARKER;
            // Expected values come from the decoded surface, so JPEG loss does not matter. For 800
            // x 600 with top -75, target row 0 must show picture row 75.
            if (inside)
                expected = c.same_size ? pic[(y - c.top) * c.w + (x - c.left)] : pic[0];
            wrong += at(x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The pairs sit on either side of a limit: 800 x 300 is copied, while 800 x 301 is scaled into the
// same rectangle, and likewise 600 and 601 wide. Copied pictures are centred, also when too large:
// (450 - 600) / 2 = -75 and (800 - 1000) / 2 = -100.
INSTANTIATE_TEST_SUITE_P(Sizes, GalleryRectangleTest,
                         ::testing::Values(RectangleCase{800, 300, 0, 75, 800, 375, true},
                                           RectangleCase{800, 301, 0, 75, 800, 375, false},
                                           RectangleCase{600, 450, 100, 0, 700, 450, true},
                                           RectangleCase{601, 450, 100, 0, 700, 450, false},
                                           RectangleCase{800, 450, 0, 0, 800, 450, true},
                                           RectangleCase{640, 480, 0, 0, 800, 450, false},
                                           RectangleCase{800, 600, 0, -75, 800, 525, true},
                                           RectangleCase{1000, 450, -100, 0, 900, 450, true},
                                           RectangleCase{100, 100, 0, 0, 800, 450, false}));

} // namespace
