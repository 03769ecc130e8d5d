// The high-resolution counter over SDL's performance counter, replaceable for tests.
#include "platform/perf_counter.h"

#include <SDL.h>

namespace {
int64_t (*counter_override)() = nullptr; // replaces the counter while set
int64_t frequency_override = 0;          // its ticks per second
} // namespace

bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency =
        counter_override ? frequency_override : static_cast<int64_t>(SDL_GetPerformanceFrequency());
    return true;
}

bool QueryPerformanceCounter(int64_t* count) {
    *count =
        counter_override ? counter_override() : static_cast<int64_t>(SDL_GetPerformanceCounter());
    return true;
}

void perf_counter_override(int64_t (*counter)(), int64_t frequency) {
    counter_override = counter;
    frequency_override = counter ? frequency : 0;
}
