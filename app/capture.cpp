// The capture: the report's archive opened, the video begun, start-up and the main loop run with
// the tour or the key list as their keys, the video finished.
#include "app/capture.h"

#include "app/command_line.h"
#include "app/key_list.h"
#include "app/tour.h"
#include "app/winmain.h"
#include "pak/pak.h"
#include "platform/ptc.h"
#include "platform/start_message.h"
#include "platform/utf8_path.h"
#include "platform/video_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Ties a relative path to the folder that is current now, because cmdline_run changes folders
// between capture_prepare and capture_run. When the absolute path cannot be made, the path goes
// back unchanged.
std::string whole(const std::string& path) {
    std::error_code error;
    const fs::path made = fs::absolute(utf8_path(path), error);
    return error ? path : utf8_name(made);
}

// Leaves frames untouched: capture_prepare checks the settings before any keys are counted, and
// capture_run fills frames in later.
VideoSettings settings_for(const CaptureRequest& request) {
    VideoSettings settings;
    settings.path = request.output;
    settings.width = request.width;
    settings.height = request.height;
    settings.lossless = request.lossless;
    return settings;
}

// The keys of the video and how many frames they make, from the open report.
std::unique_ptr<KeySource> video_keys(const CaptureRequest& request, int64_t* frames) {
    if (request.keys.empty()) {
        auto tour = std::make_unique<Tour>(request.page_ms, true);
        *frames = tour_frames_until(tour->pass_ms(), VIDEO_FRAME_RATE);
        return tour;
    }
    // A list that does not end in Escape gets one TOUR_PAGE_MS after its last key, so back()
    // always has an element here and its time is the video's end. With 8000 ms, a last key at
    // 12500 ms ends the video at 20500 ms.
    std::vector<TimedKey> keys = key_list_ending(request.timed);
    *frames = tour_frames_until(keys.back().ms, VIDEO_FRAME_RATE);
    // Moved only after the frame count above has read the last key's time.
    return std::make_unique<TimedKeys>(std::move(keys));
}

// 130 is the shell's usual status for a program stopped by Ctrl+C: 128 plus signal number 2.
int status_of(VideoEnd end) {
    switch (end) {
    case VideoEnd::Finished:
        return 0;
    case VideoEnd::Interrupted:
        return 130;
    case VideoEnd::Failed:
        break;
    }
    return 1;
}

} // namespace

bool capture_prepare(CaptureRequest* request, std::string* refusal) {
    request->output = whole(request->output);
    if (!request->keys.empty()) {
        // Whole before it is read, so a refusal quotes the full path.
        request->keys = whole(request->keys);
        std::string error;
        if (!key_list_read(request->keys, &request->timed, &error)) {
            *refusal = start_message_quoted(request->keys) + ": " + error;
            return false;
        }
    }
    std::string reason;
    if (!video_check(settings_for(*request), &reason)) {
        *refusal = reason;
        return false;
    }
    return true;
}

int capture_run(const CaptureRequest& request) {
    if (!pak_init(cmdline_archive_name(), "data/")) {
        std::fprintf(stderr, "tarnholm: %s cannot be opened as a report archive\n",
                     start_message_quoted(cmdline_archive_name()).c_str());
        return 2;
    }
    VideoSettings settings = settings_for(request);
    // Writes settings.frames as well, so it has to come before video_begin takes the settings.
    std::unique_ptr<KeySource> keys = video_keys(request, &settings.frames);
    std::string reason;
    if (!video_begin(settings, &reason)) {
        std::fprintf(stderr, "tarnholm: %s\n", reason.c_str());
        // The main loop never runs on this path, so the archive opened above is closed here.
        pak_shutdown();
        return 1;
    }
    ptc_set_key_source(keys.get());
    winmain_show_report();
    // The source was lent as a bare pointer while keys owns it, so it is taken back before keys is
    // destroyed on return.
    ptc_set_key_source(nullptr);
    std::string summary;
    const VideoEnd end = video_end(&summary);
    std::fprintf(stderr, "tarnholm: %s\n", summary.c_str());
    return status_of(end);
}
