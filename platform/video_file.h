// A video file of what the console presents and the music plays, made offline with FFmpeg's
// libraries where the build has them (Linux): every frame at 60 a second, scaled to the video's
// size between black bars as the desktop draws them, the music rendered at 48 kHz stereo in
// step with the frames, on a clock that is the video's. Systems without them refuse in
// video_check.
#pragma once

#include <cstdint>
#include <string>

constexpr int VIDEO_FRAME_RATE = 60;
constexpr int VIDEO_SAMPLE_RATE = 48000;
constexpr int VIDEO_MIN_WIDTH = 320, VIDEO_MIN_HEIGHT = 240;
constexpr int VIDEO_MAX_WIDTH = 7680, VIDEO_MAX_HEIGHT = 4320;

struct VideoSettings {
    std::string path;              // the file; its extension chooses the container and codecs
    int width = 800, height = 600; // the video's size, even numbers in the range above
    bool lossless = false;         // FFV1 and FLAC, in Matroska (.mkv) only
    int64_t frames = 0;            // how many frames the run will present (the progress bar)
};

// Whether this build can write the video: an extension FFmpeg knows as a video file with its
// codecs at hand, in a folder that can be written. False with the reason, one line.
bool video_check(const VideoSettings& settings, std::string* reason);

// Creates the file and puts the video in the run's way: consoles opened from now on present
// into its encoder, the music plays into its sound track, the performance counter reads its
// clock, and a progress bar runs on standard error. Ctrl+C makes the next present end the run
// with "quit". False with the reason when the file cannot be begun; nothing is left in the way
// then.
bool video_begin(const VideoSettings& settings, std::string* reason);

enum class VideoEnd {
    Finished,    // every frame written, the file finished
    Interrupted, // Ctrl+C: the file finished with the frames made so far
    Failed,      // writing failed (a full disk); the partial file is left as it is
};
// Finishes the file and takes the video out of the run's way. *summary says how it went, one
// line: what the file holds, or why it failed and where the partial file is.
VideoEnd video_end(std::string* summary);
