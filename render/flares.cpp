// The three flares over the frame, pulsing with the time since the main loop began, and the
// stopwatch over the high-resolution counter that times them.
#include "render/flares.h"

#include "platform/perf_counter.h"
#include "render/image_surface.h"
#include "render/sprite.h"

#include <cmath>
#include <memory>
#include <optional>

PerfTimer::PerfTimer() : offset(0.0), held(0.0), start_count(0), frequency(0), running(false) {
    QueryPerformanceFrequency(&frequency);
}

void PerfTimer::start(double start_offset) {
    offset = start_offset;
    QueryPerformanceCounter(&start_count);
    running = true;
}

double PerfTimer::seconds() const {
    if (!running)
        return held;
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now - start_count) / static_cast<double>(frequency) - offset;
}

namespace {

// Each flare's own pulse rate.
const double FLARE_TIME_FACTORS[FLARE_COUNT] = {0.25, 0.31, 0.41};

struct PulseMode {
    double speed, amplitude, base;
};

const PulseMode PULSE_NORMAL = {1.0, 0.2, 0.8};
const PulseMode PULSE_FAST = {25.0, 0.5, 0.5}; // while the hidden song plays

std::unique_ptr<Sprite> flare_sprites[FLARE_COUNT]; // null where the image did not load
std::optional<PerfTimer> flare_timer;               // made by flares_start_timer

const PulseMode& pulse_mode(int current_song) {
    return current_song == 3 ? PULSE_FAST : PULSE_NORMAL;
}

} // namespace

void flares_load() {
    for (int n = 0; n < FLARE_COUNT; ++n)
        flare_sprites[n] = load_sprite(FLARE_IMAGES[n]);
}

void flares_start_timer() {
    flare_timer.emplace();
    flare_timer->start(0.0);
}

double flares_intensity(int flare, double t, int current_song) {
    if (flare < 0 || flare >= FLARE_COUNT)
        return 0.0;
    const PulseMode& mode = pulse_mode(current_song);
    return std::cos(mode.speed * t * FLARE_TIME_FACTORS[flare]) * mode.amplitude + mode.base;
}

void flares_draw_full(uint32_t* frame, int frame_width, int frame_height) {
    for (int n = 0; n < FLARE_COUNT; ++n) {
        if (flare_sprites[n])
            flare_sprites[n]->draw(frame, frame_width, frame_height, FLARE_SPOTS[n].x,
                                   FLARE_SPOTS[n].y);
    }
}

void flares_draw_pulsing(uint32_t* frame, int frame_width, int frame_height, int current_song) {
    // Every reading and cosine first, then the blends.
    double intensity[FLARE_COUNT];
    for (int n = 0; n < FLARE_COUNT; ++n) {
        const double t = flare_timer ? flare_timer->seconds() : 0.0;
        intensity[n] = flares_intensity(n, t, current_song);
    }
    for (int n = 0; n < FLARE_COUNT; ++n) {
        if (flare_sprites[n])
            flare_sprites[n]->draw_intensity(frame, frame_width, frame_height, FLARE_SPOTS[n].x,
                                             FLARE_SPOTS[n].y, intensity[n]);
    }
}

void flares_release() {
    for (auto& sprite : flare_sprites)
        sprite.reset();
    flare_timer.reset();
}
