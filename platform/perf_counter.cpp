// The high-resolution counter over SDL's performance counter, or over the clock put in its
// place.
#include "platform/perf_counter.h"

#include <SDL.h>

namespace {
PerfClock* installed_clock = nullptr; // read instead of SDL's counter while set
} // namespace

bool QueryPerformanceFrequency(int64_t* frequency) {
    *frequency = installed_clock ? installed_clock->frequency()
                                 : static_cast<int64_t>(SDL_GetPerformanceFrequency());
    return true;
}

bool QueryPerformanceCounter(int64_t* count) {
    *count = installed_clock ? installed_clock->count()
                             : static_cast<int64_t>(SDL_GetPerformanceCounter());
    return true;
}

void perf_counter_use(PerfClock* clock) {
    installed_clock = clock;
}
