// The performance counter, the clock put in its place, and the frame clock.
#include "platform/perf_counter.h"

#include <gtest/gtest.h>

namespace {

// Settable clock: count() returns whatever the test last stored in now, so the two query functions
// can be checked against exact values, negative ones included.
class FixedClock final : public PerfClock {
public:
    int64_t frequency() const override { return 1000; }
    int64_t count() override { return now; }
    int64_t now = 0;
};

TEST(PerfCounter, AClockInItsPlaceGivesCountAndFrequencyUntilRemoved) {
    int64_t frequency = 0, count = 0;
    FixedClock clock;
    perf_counter_use(&clock);
    clock.now = 12345;
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(frequency, 1000);
    EXPECT_EQ(count, 12345);
    clock.now = -7;
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count, -7);

    // The clock is a local of this test and the counter keeps reading through its pointer, so it
    // has to be taken out before the scope ends.
    perf_counter_use(nullptr);
    QueryPerformanceFrequency(&frequency);
    EXPECT_GT(frequency, 1000); // the real counter ticks much faster than a millisecond
    int64_t first = 0, second = 0;
    QueryPerformanceCounter(&first);
    // Two reads in a row may fall within the same tick, which is why the second only has to be no
    // smaller.
    QueryPerformanceCounter(&second);
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}

TEST(PerfCounter, AFrameClockStandsStillBetweenFrames) {
    FrameClock clock(60);
    perf_counter_use(&clock);
    // Starting at -1 makes the 0 read below prove that the query wrote the value.
    int64_t frequency = 0, count = -1;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    EXPECT_EQ(frequency, 60);
    EXPECT_EQ(count, 0);
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count, 0) << "no frame, no time";
    clock.advance();
    clock.advance();
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(clock.frames(), 2);
    perf_counter_use(nullptr);
}

} // namespace
