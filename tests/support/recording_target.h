// A console target for tests: keeps every presented frame and, when given a frame clock,
// advances it after each one, as a video's encoder does.
#pragma once

#include "platform/perf_counter.h"
#include "platform/ptc.h"

#include <cstdint>
#include <functional>
#include <vector>

// Installs itself while it lives and gives consoles their windows back when it goes.
class RecordingTarget final : public ConsoleTarget {
public:
    explicit RecordingTarget(FrameClock* clock = nullptr) : clock_(clock) {
        ptc_set_console_target(this);
    }
    ~RecordingTarget() override { ptc_set_console_target(nullptr); }
    RecordingTarget(const RecordingTarget&) = delete;
    RecordingTarget& operator=(const RecordingTarget&) = delete;

    void open(int w, int h) override {
        width = w;
        height = h;
        ++opens;
    }
    void present(const PixelSurface& frame) override {
        if (keep_frames)
            frames.emplace_back(frame.pixels(),
                                frame.pixels() +
                                    static_cast<size_t>(frame.width()) * frame.height());
        ++presented;
        if (clock_)
            clock_->advance();
        if (on_present)
            on_present(presented - 1);
    }

    int width = 0, height = 0;
    int opens = 0;
    int presented = 0;
    bool keep_frames = true;
    std::vector<std::vector<uint32_t>> frames;
    // Called after frame index has been presented (and the clock advanced); may throw.
    std::function<void(int index)> on_present;

private:
    FrameClock* clock_;
};
