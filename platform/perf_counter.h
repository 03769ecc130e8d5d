// The high-resolution performance counter, with the calling shape of the Windows one.
#pragma once

#include <cstdint>

// Store the counter's ticks per second, or its current value; both always succeed.
bool QueryPerformanceFrequency(int64_t* frequency);
bool QueryPerformanceCounter(int64_t* count);

// Replaces the counter (tests): the function gives the current count, frequency the rate.
// A null function restores the real counter.
void perf_counter_override(int64_t (*counter)(), int64_t frequency);
