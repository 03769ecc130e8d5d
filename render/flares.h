// The three flares pulsing over the frame, and the stopwatch that times them.
#pragma once

#include "render/screen_layout.h"

#include <cstdint>

class PerfTimer {
public:
    PerfTimer();
    void start(double offset);
    // Seconds since start minus the offset; the held value (0.0) before start.
    double seconds() const;

private:
    double offset;
    double held;
    int64_t start_count;
    int64_t frequency;
    bool running;
};

// Loads "flare1.tga" to "flare3.tga" as sprites, in this order. A flare that cannot be
// loaded is left out of every draw.
void flares_load();
// Creates the flare timer and starts it at offset 0.0. Until then every reading is 0.0.
void flares_start_timer();
// Draws the three flares at full strength (alpha-over) into a locked frame.
void flares_draw_full(uint32_t* frame, int frame_width, int frame_height);
// Draws the three flares with their pulsing intensities; song 3 selects the fast pulse.
// Allocates nothing.
void flares_draw_pulsing(uint32_t* frame, int frame_width, int frame_height, int current_song);
// The intensity of flare n (0-2) at time t in the given song's mode; 0.0 for another n.
double flares_intensity(int flare, double t, int current_song);
// Releases the sprites and the timer (tests).
void flares_release();
