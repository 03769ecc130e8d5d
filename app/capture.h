// The capture: the report rendered offline into a video file, one pass of the tour or a timed
// key list, without a window, a sound device or the Configuration dialog (platform/video_file.h
// makes the file). Checks its input before any work.
#pragma once

#include "app/key_list.h"

#include <cstdint>
#include <string>
#include <vector>

struct CaptureRequest {
    std::string output;            // the video file
    std::string keys;              // the key list's file; "" for the tour
    std::vector<TimedKey> timed;   // its keys, as capture_prepare read them
    int64_t page_ms = 0;           // the tour's page time (app/tour.h)
    int width = 800, height = 600; // the video's size
    bool lossless = false;         // FFV1 and FLAC in Matroska
};

// Makes the request's paths whole (they are read from the current folder, before the program
// moves into the report's), reads its key list into timed and checks that its video can be
// written. False with the refusal, one line without the program's name.
bool capture_prepare(CaptureRequest* request, std::string* refusal);
// Renders the video of the report that start-up opens from the current folder and returns the
// program's status: 0 when the video is finished, 2 when the report cannot be opened (nothing
// written then), 1 when writing failed, 130 when Ctrl+C stopped it (the file then holds what
// was made).
int capture_run(const CaptureRequest& request);
