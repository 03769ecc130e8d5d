// Video files where the build has no FFmpeg libraries (Windows, the browser): every request is
// refused before any work, with the reason.
#include "platform/video_file.h"

bool video_check(const VideoSettings&, std::string* reason) {
    *reason = "--capture makes video files in the Linux build only (with FFmpeg's libraries); "
              "this build shows the report and its tour, but makes no video";
    return false;
}

bool video_begin(const VideoSettings& settings, std::string* reason) {
    return video_check(settings, reason);
}

VideoEnd video_end(std::string* summary) {
    *summary = "no video was made";
    return VideoEnd::Failed;
}
