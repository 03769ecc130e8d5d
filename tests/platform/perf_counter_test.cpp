// The performance counter and its replacement for tests.
#include "platform/perf_counter.h"

#include <gtest/gtest.h>

namespace {

int64_t fake_count = 0;
int64_t fake_counter() {
    return fake_count;
}

TEST(PerfCounter, OverrideReplacesCountAndFrequencyUntilRemoved) {
    int64_t frequency = 0, count = 0;
    perf_counter_override(fake_counter, 1000);
    fake_count = 12345;
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(frequency, 1000);
    EXPECT_EQ(count, 12345);
    fake_count = -7;
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count, -7);

    perf_counter_override(nullptr, 0);
    QueryPerformanceFrequency(&frequency);
    EXPECT_GT(frequency, 1000); // the real counter ticks much faster than a millisecond
    int64_t first = 0, second = 0;
    QueryPerformanceCounter(&first);
    QueryPerformanceCounter(&second);
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}

} // namespace
