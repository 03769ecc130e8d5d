// The flare stopwatch and the flares' draws, on a counter the tests wind by hand.
#include "render/flares.h"

#include "pak/pak.h"
#include "platform/perf_counter.h"
#include "render/blend.h"
#include "render/sprite.h"
#include "tests/support/test_support.h"
#include "tools/imagefile/image_write.h"

#include "tests/render/random_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The tests drive a stopwatch and the flare drawing from a fake clock, so that elapsed time is an
// exact number the test chooses. The counter state is global: a test sets it through
// use_hand_counter, the code under test reads it through the installed clock, and the real counter
// has to be put back afterwards. Expected frames are built separately with Sprite and a cosine
// formula, then compared with the drawn ones pixel for pixel.
int64_t counter_now = 0;  // what the counter reads next
int64_t counter_step = 0; // added after every reading

constexpr int64_t TICKS_PER_SECOND = 1000000;

// A clock wound by hand: it reads counter_now, then moves on by counter_step.
class HandClock final : public PerfClock {
public:
    int64_t frequency() const override { return TICKS_PER_SECOND; }
    int64_t count() override {
        // The old value is returned and the step applies to the next reading: with now 1000 and
        // step 700000, successive calls give 1000, 701000, 1401000.
        const int64_t now = counter_now;
        counter_now += counter_step;
        return now;
    }
};
HandClock hand_clock;

void use_hand_counter(int64_t now, int64_t step) {
    counter_now = now;
    counter_step = step;
    perf_counter_use(&hand_clock);
}

TEST(PerfTimer, ReadsZeroUntilStarted) {
    use_hand_counter(5000000, 0);
    PerfTimer timer;
    EXPECT_EQ(timer.seconds(), 0.0);
    counter_now = 9000000;
    EXPECT_EQ(timer.seconds(), 0.0);
    perf_counter_use(nullptr);
}

TEST(PerfTimer, ReadsSecondsSinceStartMinusTheOffset) {
    use_hand_counter(5000000, 0);
    PerfTimer timer;
    timer.start(0.0);
    EXPECT_EQ(timer.seconds(), 0.0);
    counter_now = 7500000;
    EXPECT_EQ(timer.seconds(), 2.5);
    // One tick more than 2.5 s. The comparison is exact, so the expected value is written as a
    // single division of ticks by frequency.
    counter_now = 7500001;
    EXPECT_EQ(timer.seconds(), 2500001.0 / 1000000.0);

    PerfTimer shifted;
    counter_now = 1000000;
    shifted.start(0.75);
    // 3000000 ticks after the start is 3.0 s, and the offset brings the reading down to 2.25.
    counter_now = 4000000;
    EXPECT_EQ(shifted.seconds(), 3.0 - 0.75);
    perf_counter_use(nullptr);
}

TEST(PerfTimer, RealCounterReadingsGrow) {
    perf_counter_use(nullptr);
    PerfTimer timer;
    timer.start(0.0);
    double last = timer.seconds();
    EXPECT_GE(last, 0.0);
    for (int i = 0; i < 1000; ++i) {
        const double now = timer.seconds();
        // Equal neighbouring readings are allowed, since two calls can fall within one tick.
        ASSERT_GE(now, last);
        last = now;
    }
}

// The flares as the viewer places them, and the two pulse modes.
struct Place {
    int x, y;
    double factor;
};
// Indexed by flare number from 0. The factor scales time inside the cosine, so the three flares
// pulse at different rates.
const Place PLACES[3] = {{0, 72, 0.25}, {562, 515, 0.31}, {547, 10, 0.41}};

double expected_intensity(int flare, double t, bool fast) {
    // The normal pulse swings between 0.6 and 1.0, the fast one between 0.0 and 1.0 at 25 times
    // the rate.
    const double speed = fast ? 25.0 : 1.0, amplitude = fast ? 0.5 : 0.2, base = fast ? 0.5 : 0.8;
    return std::cos(speed * t * PLACES[flare].factor) * amplitude + base;
}

TEST(FlaresIntensity, FollowsTheSongsPulse) {
    for (int flare = 0; flare < 3; ++flare) {
        for (int song : {1, 2, 3}) {
            EXPECT_EQ(flares_intensity(flare, 0.0, song), 1.0);
            for (double t : {0.1, 1.0, 7.3, 100.0})
                EXPECT_EQ(flares_intensity(flare, t, song), expected_intensity(flare, t, song == 3))
                    << flare << " " << t << " " << song;
        }
    }
}

TEST(FlaresIntensity, NormalPulseStaysAtOrAbove153AndFastSpansEverything) {
    for (int flare = 0; flare < 3; ++flare) {
        int normal_low = 255, fast_low = 255, fast_high = 0;
        for (int step = 0; step < 100000; ++step) {
            // Steps of 1 ms over 100 s. The slowest normal pulse (factor 0.25) has a period of
            // about 25 s, so each flare passes its lowest point several times.
            const double t = step * 0.001;
            const int normal = blend_intensity_byte(flares_intensity(flare, t, 1));
            const int fast = blend_intensity_byte(flares_intensity(flare, t, 3));
            normal_low = std::min(normal_low, normal);
            fast_low = std::min(fast_low, fast);
            fast_high = std::max(fast_high, fast);
        }
        // 0.6 x 255 = 153, the bottom of the normal pulse.
        EXPECT_EQ(normal_low, 153) << "flare " << flare;
        EXPECT_EQ(fast_low, 0) << "flare " << flare;
        EXPECT_EQ(fast_high, 255) << "flare " << flare;
    }
}

constexpr int FRAME_WIDTH = 800, FRAME_HEIGHT = 600;
constexpr int FLARE_WIDTH = 300, FLARE_HEIGHT = 100; // flare 2 reaches past both edges

// Three flare images in a scratch folder, loaded as the viewer does; the frames are drawn
// on the hand-wound counter.
class FlaresTest : public testing::Test {
protected:
    void SetUp() override {
        use_headless_sdl();
        // A different seed for each image, so drawing the wrong flare changes the frame.
        for (int n = 0; n < 3; ++n)
            images[n] = random_pixels(FLARE_WIDTH * FLARE_HEIGHT, 10 + n);
        ASSERT_TRUE(pak_init(nullptr, (folder.path() + "/").c_str()));
    }
    // Runs after a failed assertion too, so the hand clock doesn't stay installed for later tests.
    void TearDown() override {
        flares_release();
        perf_counter_use(nullptr);
        pak_shutdown();
    }
    // Takes indices from 0 while the file names count from 1: index 0 becomes flare1.tga. The
    // files must exist before flares_load runs, so loading comes last.
    void write_flares(std::initializer_list<int> which) {
        for (int n : which)
            write_file(folder.file("flare" + std::to_string(n + 1) + ".tga"),
                       tga_encode(FLARE_WIDTH, FLARE_HEIGHT, 32, images[n].data()));
        flares_load();
    }
    // The frame after drawing flare n (0-2) over it, by the sprite rules.
    void draw_expected(std::vector<uint32_t>& frame, int n, double intensity, bool full) const {
        // The sprite borrows the pixels, which is enough because images outlives this local.
        const Sprite sprite(images[n].data(), FLARE_WIDTH, FLARE_HEIGHT,
                            SPRITE_BLEND | SPRITE_BORROW);
        if (full)
            sprite.draw(frame.data(), FRAME_WIDTH, FRAME_HEIGHT, PLACES[n].x, PLACES[n].y);
        else
            sprite.draw_intensity(frame.data(), FRAME_WIDTH, FRAME_HEIGHT, PLACES[n].x, PLACES[n].y,
                                  intensity);
    }
    TempDir folder;
    std::vector<uint32_t> images[3];
    // Random rather than blank, so that a blend that mishandles the destination shows up.
    std::vector<uint32_t> frame = random_pixels(FRAME_WIDTH * FRAME_HEIGHT, 99);
};

TEST_F(FlaresTest, FullDrawIsTheAlphaOverBlend) {
    write_flares({0, 1, 2});
    std::vector<uint32_t> expected = frame;
    for (int n = 0; n < 3; ++n)
        draw_expected(expected, n, 1.0, true);
    std::vector<uint32_t> at_intensity_one = frame;
    for (int n = 0; n < 3; ++n)
        draw_expected(at_intensity_one, n, 1.0, false);
    flares_draw_full(frame.data(), FRAME_WIDTH, FRAME_HEIGHT);
    EXPECT_TRUE(frame == expected);
    // The two blends differ even at intensity 1.0. Without this check the test could pass with the
    // wrong one in use.
    EXPECT_FALSE(frame == at_intensity_one);
}

TEST_F(FlaresTest, FirstFrameDrawsAtFullIntensityInEitherMode) {
    write_flares({0, 1, 2});
    for (int song : {1, 3}) {
        // With a step of 0 the start and all later readings are equal, so t is 0 and the cosine
        // gives intensity 1.0 in both modes.
        use_hand_counter(123456789, 0); // no time passes
        flares_start_timer();
        std::vector<uint32_t> expected = frame;
        for (int n = 0; n < 3; ++n)
            draw_expected(expected, n, 1.0, false);
        std::vector<uint32_t> drawn = frame;
        flares_draw_pulsing(drawn.data(), FRAME_WIDTH, FRAME_HEIGHT, song);
        EXPECT_TRUE(drawn == expected) << "song " << song;
    }
}

TEST_F(FlaresTest, EachFlareTakesItsOwnReadingAndTheSongPicksTheMode) {
    write_flares({0, 1, 2});
    const int64_t start = 1000;
    const int64_t step = 700000; // 0.7 s between readings
    use_hand_counter(start, step);
    flares_start_timer(); // reads start
    // Starting the timer used up the first reading, so the first flare gets start + step. The
    // value then runs on across the songs, because the timer isn't restarted.
    int64_t reading = start + step;
    // Fast and normal songs alternate, so a mode kept from the previous frame would be noticed.
    for (int song : {1, 3, 2, 3}) {
        std::vector<uint32_t> expected = frame;
        double t[3];
        for (int n = 0; n < 3; ++n) {
            // The first frame gives 0.7, 1.4 and 2.1 s, the second begins at 2.8 s. One reading
            // too many or too few in a frame shifts all that follow. The cast comes before the
            // division, as whole-number division would make 0.7 s into 0.
            t[n] = static_cast<double>(reading - start) / TICKS_PER_SECOND;
            reading += step;
        }
        for (int n = 0; n < 3; ++n)
            draw_expected(expected, n, expected_intensity(n, t[n], song == 3), false);
        std::vector<uint32_t> drawn = frame;
        flares_draw_pulsing(drawn.data(), FRAME_WIDTH, FRAME_HEIGHT, song);
        EXPECT_TRUE(drawn == expected) << "song " << song << " at t = " << t[0];
    }
}

TEST_F(FlaresTest, MissingFlareIsLeftOut) {
    // Leaves out the middle flare, so the one after it must still keep its own image and place.
    write_flares({0, 2});
    use_hand_counter(0, 0);
    flares_start_timer();
    std::vector<uint32_t> expected_full = frame;
    draw_expected(expected_full, 0, 1.0, true);
    draw_expected(expected_full, 2, 1.0, true);
    std::vector<uint32_t> drawn = frame;
    flares_draw_full(drawn.data(), FRAME_WIDTH, FRAME_HEIGHT);
    EXPECT_TRUE(drawn == expected_full);

    std::vector<uint32_t> expected_pulse = frame;
    draw_expected(expected_pulse, 0, 1.0, false);
    draw_expected(expected_pulse, 2, 1.0, false);
    drawn = frame;
    flares_draw_pulsing(drawn.data(), FRAME_WIDTH, FRAME_HEIGHT, 1);
    EXPECT_TRUE(drawn == expected_pulse);
}

TEST_F(FlaresTest, NothingLoadedDrawsNothing) {
    // The scratch folder holds no flare files here. The timer isn't started in this test either,
    // and both ways of drawing must leave the frame as it was.
    flares_load();
    std::vector<uint32_t> drawn = frame;
    flares_draw_full(drawn.data(), FRAME_WIDTH, FRAME_HEIGHT);
    flares_draw_pulsing(drawn.data(), FRAME_WIDTH, FRAME_HEIGHT, 3);
    EXPECT_TRUE(drawn == frame);
}

} // namespace
