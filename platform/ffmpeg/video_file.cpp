// Video files with FFmpeg's libraries (Linux). While a video is begun, three of the platform's
// seams lead into it: the console target (every presented frame goes to the encoder, followed
// by the music of that frame's span, 800 samples at 48 kHz), the music backend (libopenmpt
// without a device, at the video's rate) and the performance counter (the video's frame clock,
// so the flares and the tour run on the video's time however slow the machine). Ctrl+C and a
// termination request end the run at the next frame with a finished file.
//
// Needs: libavcodec, libavformat, libswscale, libswresample and libavutil (Debian's).
#include "platform/video_file.h"

#include "platform/ffmpeg/video_encoder.h"
#include "platform/ffmpeg/video_progress.h"
#include "platform/fmod.h"
#include "platform/perf_counter.h"
#include "platform/ptc.h"
#include "platform/start_message.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int SAMPLES_PER_FRAME = VIDEO_SAMPLE_RATE / VIDEO_FRAME_RATE;
static_assert(SAMPLES_PER_FRAME * VIDEO_FRAME_RATE == VIDEO_SAMPLE_RATE,
              "a frame's span holds a whole number of samples");

volatile std::sig_atomic_t stop_asked = 0; // Ctrl+C or a termination request came

void ask_stop(int) {
    stop_asked = 1;
}

double seconds(std::chrono::steady_clock::time_point from,
               std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Frames into the encoder, each with the music of its span; the clock moves on a frame.
class VideoTarget final : public ConsoleTarget {
public:
    VideoTarget(VideoEncoder& encoder, FmodSamples& music, FrameClock& clock,
                VideoProgress& progress)
        : encoder_(encoder), music_(music), clock_(clock), progress_(progress) {}

    void open(int, int) override {}

    void present(const PixelSurface& frame) override {
        const auto arrived = std::chrono::steady_clock::now();
        if (clock_.frames() > 0) // the first frame comes after start-up's loads
            composing_seconds += seconds(last_left_, arrived);
        if (stop_asked)
            throw ptc::DynamicError("quit");
        music_.mix(samples_, SAMPLES_PER_FRAME);
        music_seconds += seconds(arrived, std::chrono::steady_clock::now());
        if (!encoder_.write_frame(frame.pixels(), frame.width(), frame.height()) ||
            !encoder_.write_samples(samples_, SAMPLES_PER_FRAME)) {
            failed = true;
            throw ptc::DynamicError("quit");
        }
        clock_.advance();
        progress_.update(clock_.frames());
        last_left_ = std::chrono::steady_clock::now();
    }

    bool failed = false;          // the encoder could not go on
    double composing_seconds = 0; // between presents: the main loop's work
    double music_seconds = 0;     // rendering the music

private:
    VideoEncoder& encoder_;
    FmodSamples& music_;
    FrameClock& clock_;
    VideoProgress& progress_;
    int16_t samples_[2 * SAMPLES_PER_FRAME];
    std::chrono::steady_clock::time_point last_left_;
};

// What a begun video holds.
struct Video {
    VideoSettings settings;
    VideoEncoder encoder;
    std::unique_ptr<FmodSamples> music;
    FrameClock clock{VIDEO_FRAME_RATE};
    VideoProgress progress;
    std::unique_ptr<VideoTarget> target;
    struct sigaction old_interrupt {};
    struct sigaction old_terminate {};
};

std::unique_ptr<Video> video; // the one begun; null otherwise

// Whether the folder the file goes into can take it; false with the reason.
bool folder_takes(const std::string& path, std::string* reason) {
    std::error_code error;
    const fs::path file(path);
    if (fs::is_directory(file, error)) {
        *reason = start_message_quoted(path) + ": is a folder";
        return false;
    }
    fs::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found || (!error && !fs::is_directory(status))) {
        *reason = start_message_quoted(folder.string()) + ": no such folder";
        return false;
    }
    if (error || access(folder.c_str(), W_OK | X_OK) != 0) {
        *reason = start_message_quoted(folder.string()) + ": cannot be written";
        return false;
    }
    if (fs::exists(file, error) && access(file.c_str(), W_OK) != 0) {
        *reason = start_message_quoted(path) + ": cannot be written";
        return false;
    }
    return true;
}

void catch_stops(Video& v) {
    stop_asked = 0;
    struct sigaction stop {};
    stop.sa_handler = ask_stop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &v.old_interrupt);
    sigaction(SIGTERM, &stop, &v.old_terminate);
}

void release_stops(Video& v) {
    sigaction(SIGINT, &v.old_interrupt, nullptr);
    sigaction(SIGTERM, &v.old_terminate, nullptr);
}

void put_in_the_way(Video& v) {
    ptc_set_console_target(v.target.get());
    fmod_set_backend(v.music.get());
    perf_counter_use(&v.clock);
    catch_stops(v);
}

void take_out_of_the_way(Video& v) {
    release_stops(v);
    perf_counter_use(nullptr);
    fmod_set_backend(nullptr);
    ptc_set_console_target(nullptr);
}

std::string size_text(const std::string& path) {
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    if (error)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, ", %.1f MB", double(bytes) / 1e6);
    return text;
}

// How fast the run went and where its time went, in shares of the four stages.
std::string time_spent(const Video& v) {
    const double stages[4] = {v.target->composing_seconds, v.target->music_seconds,
                              v.encoder.converting_seconds(), v.encoder.encoding_seconds()};
    double total = 0;
    for (double s : stages)
        total += s;
    if (total <= 0)
        total = 1;
    char text[200];
    std::snprintf(text, sizeof text,
                  "%.1fx real time; composing %.0f %%, music %.0f %%, colour conversion %.0f %%, "
                  "encoding %.0f %%",
                  v.progress.speed(), 100 * stages[0] / total, 100 * stages[1] / total,
                  100 * stages[2] / total, 100 * stages[3] / total);
    return text;
}

} // namespace

bool video_check(const VideoSettings& settings, std::string* reason) {
    VideoFormat format;
    return video_format_for(settings, &format, reason) && folder_takes(settings.path, reason);
}

bool video_begin(const VideoSettings& settings, std::string* reason) {
    if (video) {
        *reason = "a video is already being made";
        return false;
    }
    auto v = std::make_unique<Video>();
    v->settings = settings;
    v->music = fmod_make_samples(VIDEO_SAMPLE_RATE);
    if (!v->encoder.open(settings)) {
        *reason = start_message_quoted(settings.path) + ": " + v->encoder.error();
        if (v->encoder.file_created())
            *reason +=
                "; the partial file " + start_message_quoted(settings.path) + " is left as it is";
        return false;
    }
    v->target = std::make_unique<VideoTarget>(v->encoder, *v->music, v->clock, v->progress);
    v->progress.begin(settings.frames, VIDEO_FRAME_RATE);
    put_in_the_way(*v);
    video = std::move(v);
    return true;
}

VideoEnd video_end(std::string* summary) {
    if (!video) {
        *summary = "no video was begun";
        return VideoEnd::Failed;
    }
    std::unique_ptr<Video> v = std::move(video);
    take_out_of_the_way(*v);
    v->progress.end();
    const std::string name = start_message_quoted(v->settings.path);
    const double seconds = double(v->encoder.frames_written()) / VIDEO_FRAME_RATE;
    const std::string length = video_time_text(seconds);
    if (v->target->failed || !v->encoder.finish()) {
        *summary = "writing " + name + " failed after " + length +
                   " of video: " + v->encoder.error() + "; the partial file " + name +
                   " is left as it is";
        return VideoEnd::Failed;
    }
    char frames[160];
    std::snprintf(frames, sizeof frames, "%lld frames of %dx%d at %d a second, ",
                  static_cast<long long>(v->encoder.frames_written()), v->settings.width,
                  v->settings.height, VIDEO_FRAME_RATE);
    const std::string held =
        length + ", " + frames + v->encoder.description() + size_text(v->settings.path);
    if (stop_asked) {
        *summary = "stopped: " + name + " holds the first " + held;
        return VideoEnd::Interrupted;
    }
    *summary = "wrote " + name + ": " + held + " (" + time_spent(*v) + ")";
    return VideoEnd::Finished;
}
