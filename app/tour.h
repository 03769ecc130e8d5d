// The tour: the viewer walks itself through the report, the instructions first, then each
// report page, the gallery's photographs, the credits and the music page, and round again. It is
// a source of the keys the reader presses (platform/ptc.h's KeySource): the console queues them
// one a frame, the main loop handles them as it handles the reader's, and the reader's first
// key, click or touch ends the tour. Times run on the performance counter from the tour's first
// frame: the machine's clock in the viewer, the video's in a capture.
#pragma once

#include "platform/ptc.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int64_t TOUR_PAGE_MS = 8000;   // a page's time unless --tour=SECONDS says otherwise
constexpr int64_t TOUR_MIN_MS = 100;     // the shortest page time --tour takes
constexpr int64_t TOUR_MAX_MS = 3600000; // the longest

// Seconds as --tour and the key lists write them, digits with an optional fraction ("8",
// "12.5"), in whole milliseconds; false for anything else or more than a day.
bool tour_parse_seconds(const std::string& text, int64_t* ms);
// A photograph's time for a page's time: half of it, a photograph taking less reading.
int64_t tour_photo_ms(int64_t page_ms);

// Milliseconds since the first call, on the performance counter; frames of a video at 60 a
// second read 0, 16, 33, 50, ...
class TourClock {
public:
    int64_t ms();

private:
    bool started_ = false;
    int64_t start_ = 0;
    int64_t frequency_ = 1;
};

// The frames a video at rate frames a second presents when its last key (an Escape) is due at
// ms: the loading screen, then a frame for each tick of the clock up to the one that handles it.
int64_t tour_frames_until(int64_t ms, int rate);

class Tour final : public KeySource {
public:
    // once: a single pass that ends with Escape (a video); otherwise round and round.
    Tour(int64_t page_ms, bool once);
    // The next key the walk needs now: the way to the next stop once the last one's time is up.
    bool next_key(int* code) override;
    // How long one pass lasts, from the first frame to the Escape that ends a single pass, with
    // the photographs the open report holds.
    int64_t pass_ms();

private:
    struct Stop {
        int section; // SECTION_* of app/screen.h
        int index;   // the page or gallery entry; 0 elsewhere
        int64_t ms;  // how long it shows
    };
    void plan_stops();
    void begin_next_stop();

    int64_t page_ms_;
    bool once_;
    bool planned_ = false;
    std::vector<Stop> stops_;  // the instructions, then one pass; later passes repeat from 1
    size_t current_ = 0;       // the stop on show
    int64_t stop_ends_ = 0;    // when it has shown long enough, in ms of the clock
    bool ended_ = false;       // a single pass has given its Escape
    std::vector<int> pending_; // the keys on the way to the stop on show, next last
    TourClock clock_;
};

// The keys that lead from the viewer's state now to section's entry index (a report page, a
// gallery entry; ignored elsewhere): Enter off the instructions, Up or Down to the section,
// Right to the page, Right or Left (the shorter way) to the picture. What the main loop's key
// handling makes of each is what the reader would see.
std::vector<int> tour_keys_to(int section, int index);
