// The video file's encoders and muxer over FFmpeg's libraries: frames of 32-bit pixels converted
// (and scaled) by libswscale, interleaved stereo 16-bit samples converted by libswresample,
// encoded by libavcodec with the codecs the file's extension gives, written by libavformat.
#pragma once

#include "platform/video_file.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

// What FFmpeg would make of a video file's name: the container and the two codecs, or why it
// cannot.
struct VideoFormat {
    const char* container = nullptr; // FFmpeg's short name of the muxer
    int video_codec = 0;             // AVCodecID; never 0 when found
    int audio_codec = 0;             // AVCodecID; 0 for a container without sound
    std::string description;         // "H.264 and AAC in MP4"
};

// The format for settings (its extension, or --lossless); false with the reason, one line.
bool video_format_for(const VideoSettings& settings, VideoFormat* format, std::string* reason);

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder(); // closes the file as it is, unfinished where finish() was not reached
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Creates the file and its streams; false with the reason in error().
    bool open(const VideoSettings& settings);
    // Encodes the next frame, source_width x source_height pixels 0xXXRRGGBB in rows without
    // gaps, placed on the video's frame as the desktop places it; false once writing failed.
    bool write_frame(const uint32_t* pixels, int source_width, int source_height);
    // Encodes the next samples of the sound track, interleaved stereo at VIDEO_SAMPLE_RATE.
    bool write_samples(const int16_t* samples, int frames);
    // Drains the encoders and writes the file's index; false with the reason in error().
    bool finish();

    const std::string& error() const { return error_; }
    const std::string& description() const { return format_.description; }
    int64_t frames_written() const { return frames_; }
    // Seconds spent so far converting (and scaling) frames and samples, and encoding and
    // writing them.
    double converting_seconds() const { return converting_; }
    double encoding_seconds() const { return encoding_; }
    // Whether open() got as far as creating the file.
    bool file_created() const { return file_created_; }

private:
    bool fail(const char* what, int code);
    bool open_video(const VideoSettings& settings);
    bool open_audio();
    bool open_codec(AVCodecContext* codec, AVStream* stream, const char* what);
    bool make_scaler(int source_width, int source_height);
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool flush_samples(bool last);

    VideoFormat format_;
    std::string error_;
    AVFormatContext* container_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* video_stream_ = nullptr;
    AVStream* audio_stream_ = nullptr;
    AVFrame* picture_ = nullptr; // the video's frame, its black bars made once
    AVFrame* sound_ = nullptr;   // one audio frame in the encoder's sample format
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int scaler_width_ = 0, scaler_height_ = 0; // the source size the scaler was made for
    int place_x_ = 0, place_y_ = 0, place_w_ = 0, place_h_ = 0; // the frame on the video's
    std::vector<int16_t> waiting_; // samples not yet a whole audio frame, interleaved
    double converting_ = 0, encoding_ = 0;
    int64_t frames_ = 0;
    int64_t samples_ = 0; // samples handed to the audio encoder
    bool file_created_ = false;
    bool header_written_ = false;
};
