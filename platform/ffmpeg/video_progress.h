// The capture's progress bar on standard error: frames done, the video's time, the speed
// against real time and the time left. Redrawn in place on a terminal; elsewhere (a log) one
// line at every tenth of the way.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class VideoProgress {
public:
    // A run of total frames at rate a second begins now.
    void begin(int64_t total, int rate);
    // done frames are made.
    void update(int64_t done);
    // Ends the bar's line on a terminal.
    void end();
    // How many times real time the run went so far.
    double speed() const;

private:
    std::string line(int64_t done) const;
    double elapsed() const;

    int64_t total_ = 0;
    int rate_ = 60;
    int64_t done_ = 0;
    bool terminal_ = false;
    int tenths_shown_ = -1;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_, last_drawn_;
};

// "1:02.5": minutes, seconds and tenths.
std::string video_time_text(double seconds);
