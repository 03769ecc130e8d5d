// The capture's progress bar.
#include "platform/ffmpeg/video_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int BAR_WIDTH = 24;
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(100);
} // namespace

std::string video_time_text(double seconds) {
    // Rounding to tenths before splitting lets the carry reach the minutes: 59.96 s becomes 600
    // tenths, shown as 1:00.0. Negative input counts as 0.
    const long tenths = std::lround(std::max(0.0, seconds) * 10);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

void VideoProgress::begin(int64_t total, int rate) {
    // At least 1, because line() and update() divide by it.
    total_ = std::max<int64_t>(total, 1);
    rate_ = rate;
    done_ = 0;
    terminal_ = isatty(STDERR_FILENO) == 1;
    tenths_shown_ = -1;
    drawn_ = false;
    started_ = last_drawn_ = std::chrono::steady_clock::now();
}

double VideoProgress::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

double VideoProgress::speed() const {
    const double wall = elapsed();
    return wall > 0 ? double(done_) / rate_ / wall : 0.0;
}

std::string VideoProgress::line(int64_t done) const {
    // Capped at 1 so that filled never exceeds BAR_WIDTH, which would make the count of dots
    // negative.
    const double part = std::min(1.0, double(done) / total_);
    const int filled = static_cast<int>(part * BAR_WIDTH);
    const double video = double(done) / rate_;
    const double fast = speed();
    // Remaining video time over the speed so far: 450 frames left at 60 a second are 7.5 s, so 3 s
    // at 2.5x. Shows 0 while there is no speed yet.
    const double left = fast > 0 ? (double(total_ - std::min(done, total_)) / rate_) / fast : 0;
    char text[200];
    std::snprintf(text, sizeof text, "[%s%s] %3d%%  %lld/%lld frames  %s of %s  %.1fx  %s left",
                  std::string(filled, '#').c_str(), std::string(BAR_WIDTH - filled, '.').c_str(),
                  static_cast<int>(part * 100), static_cast<long long>(done),
                  static_cast<long long>(total_), video_time_text(video).c_str(),
                  video_time_text(double(total_) / rate_).c_str(), fast,
                  video_time_text(left).c_str());
    return text;
}

void VideoProgress::update(int64_t done) {
    // Stored before the early returns, so speed() and end() know the latest count even when
    // nothing is drawn.
    done_ = done;
    const auto now = std::chrono::steady_clock::now();
    if (terminal_) {
        // The last frame skips the time limit, so the full bar is drawn.
        if (done < total_ && now - last_drawn_ < REDRAW_EVERY)
            return;
        last_drawn_ = now;
        // The escape erases what a longer previous line left behind.
        std::fprintf(stderr, "\r%s\x1b[K", line(done).c_str());
        drawn_ = true;
    } else {
        // Whole tenths: of 600 frames, 60 to 119 give 1. Nothing is logged before the first.
        const int tenths = static_cast<int>(std::min<int64_t>(10, done * 10 / total_));
        if (tenths == tenths_shown_ || tenths == 0)
            return;
        tenths_shown_ = tenths;
        std::fprintf(stderr, "tarnholm: %s\n", line(done).c_str());
    }
    std::fflush(stderr);
}

void VideoProgress::end() {
    if (terminal_ && drawn_) {
        // Drawn once more because update() may have skipped the latest frames.
        std::fprintf(stderr, "\r%s\x1b[K\n", line(done_).c_str());
        std::fflush(stderr);
    }
    drawn_ = false;
}
