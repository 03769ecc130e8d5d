// The high-resolution performance counter, with the calling shape of the Windows one, and the
// clock behind it: the machine's, or one that a run puts in its place (a video's, which moves
// only when a frame is made).
#pragma once

#include <cstdint>

// Store the counter's ticks per second, or its current value; both always succeed.
bool QueryPerformanceFrequency(int64_t* frequency);
bool QueryPerformanceCounter(int64_t* count);

// What the counter reads.
class PerfClock {
public:
    virtual ~PerfClock() = default;
    virtual int64_t frequency() const = 0; // ticks per second, above 0
    virtual int64_t count() = 0;           // ticks now
};

// Makes the counter read clock from now on; null gives back the machine's. The caller keeps
// ownership and removes the clock before it goes.
void perf_counter_use(PerfClock* clock);

// A clock that counts frames: it stands still until advance() adds one, at rate frames a
// second. A video's time: the same frames give the same readings on any machine.
class FrameClock final : public PerfClock {
public:
    explicit FrameClock(int rate) : rate_(rate) {}
    int64_t frequency() const override { return rate_; }
    int64_t count() override { return frames_; }
    // One more frame has been made.
    void advance() { ++frames_; }
    int64_t frames() const { return frames_; }

private:
    int64_t rate_;
    int64_t frames_ = 0;
};
