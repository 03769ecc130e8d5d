// Encoding and writing the video file with FFmpeg's libraries.
#include "platform/ffmpeg/video_encoder.h"

#include "platform/ptc_console_impl.h"
#include "platform/start_message.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr int ENCODER_THREADS = 2;

// Adds the time from its making to its end to a sum of seconds.
class Stopwatch {
public:
    explicit Stopwatch(double* sum) : sum_(sum), start_(std::chrono::steady_clock::now()) {}
    // The sum grows when the object leaves its scope, so early returns are counted too, and a pair
    // of braces around a call limits what is measured. The sum itself is borrowed and has to
    // outlive the stopwatch.
    ~Stopwatch() {
        *sum_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    // A copy would add the same stretch of time to the sum a second time.
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    double* sum_;
    std::chrono::steady_clock::time_point start_;
};
constexpr int64_t AAC_BITRATE = 192000;
// Bits per second, for codecs other than AAC; open_audio() sets no rate at all for FLAC, which is
// lossless.
constexpr int64_t OTHER_AUDIO_BITRATE = 160000;

struct CodecName {
    int id;
    const char* name;
};
constexpr CodecName CODEC_NAMES[] = {
    {AV_CODEC_ID_H264, "H.264"}, {AV_CODEC_ID_VP9, "VP9"},           {AV_CODEC_ID_VP8, "VP8"},
    {AV_CODEC_ID_AV1, "AV1"},    {AV_CODEC_ID_FFV1, "FFV1"},         {AV_CODEC_ID_AAC, "AAC"},
    {AV_CODEC_ID_OPUS, "Opus"},  {AV_CODEC_ID_VORBIS, "Vorbis"},     {AV_CODEC_ID_FLAC, "FLAC"},
    {AV_CODEC_ID_MP3, "MP3"},    {AV_CODEC_ID_MPEG4, "MPEG-4"},      {AV_CODEC_ID_AC3, "AC-3"},
    {AV_CODEC_ID_MP2, "MP2"},    {AV_CODEC_ID_MPEG2VIDEO, "MPEG-2"},
};

// Looks for the familiar spelling in the table first, then takes FFmpeg's own short name, and
// gives "?" for an id FFmpeg has no descriptor for. The result goes into messages and the
// description, never back into a codec lookup.
std::string codec_name(int id) {
    for (const CodecName& known : CODEC_NAMES)
        if (known.id == id)
            return known.name;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(static_cast<AVCodecID>(id));
    return descriptor ? descriptor->name : "?";
}

// The container as people call it: the extension's letters for the common ones.
std::string container_name(const AVOutputFormat* muxer) {
    const struct {
        const char* muxer;
        const char* name;
    } known[] = {{"mp4", "MP4"},       {"matroska", "Matroska"}, {"webm", "WebM"},
                 {"mov", "QuickTime"}, {"avi", "AVI"},           {"nut", "NUT"}};
    for (const auto& k : known)
        if (std::strcmp(muxer->name, k.muxer) == 0)
            return k.name;
    return muxer->long_name ? muxer->long_name : muxer->name;
}

std::string error_text(int code) {
    // av_strerror() writes a generic text even for a code it does not know, so its return value
    // can be ignored.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The pixel format the frames go to the encoder in: one it takes that libswscale can write,
// the exact pixels where the encoder takes them (FFV1).
AVPixelFormat picture_format(const AVCodec* codec) {
    const AVPixelFormat* offered = codec->pix_fmts;
    if (!offered)
        return AV_PIX_FMT_YUV420P;
    // The outer loop sets the preference, the inner one walks the encoder's list. An encoder other
    // than FFV1 that offers 0RGB32 is still passed over for it, and gets YUV420P if it lists that.
    for (AVPixelFormat wanted : {AV_PIX_FMT_0RGB32, AV_PIX_FMT_YUV420P})
        for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f)
            if (*f == wanted && (codec->id == AV_CODEC_ID_FFV1 || wanted == AV_PIX_FMT_YUV420P))
                return wanted;
    // Neither wanted format fitted, so take the offered one that loses least from 0RGB32.
    // AV_PIX_FMT_NONE as the result means that libswscale cannot write it, and video_format_for()
    // then refuses the codec.
    const AVPixelFormat best =
        avcodec_find_best_pix_fmt_of_list(offered, AV_PIX_FMT_0RGB32, 0, nullptr);
    return best != AV_PIX_FMT_NONE && sws_isSupportedOutput(best) ? best : AV_PIX_FMT_NONE;
}

// Prefers 16-bit interleaved samples, the form write_samples() receives, so that the resampler has
// nothing to change. Otherwise the encoder's first format is used, and the resampler converts to
// it.
AVSampleFormat sound_format(const AVCodec* codec) {
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16)
            return *f;
    return codec->sample_fmts[0];
}

// The list of rates ends in 0; an encoder without a list states no restriction and is taken to
// accept the rate.
bool takes_rate(const AVCodec* codec, int rate) {
    if (!codec->supported_samplerates)
        return true;
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (*r == rate)
            return true;
    return false;
}

std::string extension_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/movie" has its dot at 1 and its
    // slash at 3, and gives "", while "a.b/movie.mkv" gives ".mkv". The dot stays in the result.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return path.substr(dot);
}

// Settings of the encoders beyond their defaults: two threads each; VP9 at a constant
// quality (its default is a low bit rate) and at its real-time speed (its default makes a
// minute of video in several); FFV1 in slices.
void tune(AVCodecContext* codec) {
    codec->thread_count = ENCODER_THREADS;
    if (codec->codec_id == AV_CODEC_ID_VP9) {
        // With the bit rate at 0, libvpx lets crf alone decide the quality; a rate above 0 would
        // act as a limit on it. The results of the av_opt_set calls here are not checked, so an
        // encoder lacking one of these options keeps its default.
        codec->bit_rate = 0;
        av_opt_set_int(codec->priv_data, "crf", 32, 0);
        av_opt_set_int(codec->priv_data, "cpu-used", 8, 0);
        av_opt_set(codec->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(codec->priv_data, "row-mt", 1, 0);
    }
    if (codec->codec_id == AV_CODEC_ID_FFV1) {
        codec->level = 3; // slices, so that its two threads share the work
        av_opt_set_int(codec->priv_data, "slices", 4, 0);
        // Gives each slice a checksum, by which a decoder can tell which part of a frame is
        // damaged.
        av_opt_set_int(codec->priv_data, "slicecrc", 1, 0);
    }
}

} // namespace

// Works from the name and FFmpeg's tables alone and touches no file. The fields of format are
// filled in along the way, so after false it may be half set and only the reason is meaningful;
// the description comes last, once both codecs are known to be usable.
bool video_format_for(const VideoSettings& settings, VideoFormat* format, std::string* reason) {
    const std::string name = start_message_quoted(settings.path);
    const std::string extension = extension_of(settings.path);
    const std::string quoted_extension = start_message_quoted(extension);
    if (extension.empty()) {
        *reason = name + ": a video file's name ends in its kind, such as .mp4, .mkv or .webm";
        return false;
    }
    const AVOutputFormat* muxer = av_guess_format(nullptr, settings.path.c_str(), nullptr);
    if (!muxer) {
        *reason = name + ": FFmpeg knows no file ending in " + quoted_extension +
                  " (.mp4, .mkv and .webm are video files)";
        return false;
    }
    // The first test drops muxers that write to something other than a file, the second those for
    // sound alone, such as .wav.
    if ((muxer->flags & AVFMT_NOFILE) || muxer->video_codec == AV_CODEC_ID_NONE) {
        *reason = name + ": " + quoted_extension + " is not a video file (.mp4, .mkv or .webm are)";
        return false;
    }
    format->container = muxer->name;
    format->video_codec = muxer->video_codec;
    format->audio_codec = muxer->audio_codec;
    // Replaces the container's default codecs, and so has to come before the encoders are looked
    // up below. The muxer's name is compared exactly, so .webm is refused although it is a
    // relative of Matroska.
    if (settings.lossless) {
        if (std::strcmp(muxer->name, "matroska") != 0) {
            *reason = "--lossless writes Matroska: the file's name ends in .mkv, not in " +
                      quoted_extension;
            return false;
        }
        format->video_codec = AV_CODEC_ID_FFV1;
        format->audio_codec = AV_CODEC_ID_FLAC;
    }
    // open_video() makes the same two calls later and does not check them again; it relies on this
    // test having passed.
    const AVCodec* video = avcodec_find_encoder(static_cast<AVCodecID>(format->video_codec));
    if (!video || picture_format(video) == AV_PIX_FMT_NONE) {
        *reason = name + ": FFmpeg here cannot encode " + codec_name(format->video_codec) +
                  ", the video codec of " + quoted_extension;
        return false;
    }
    // A container without a sound codec is accepted and gives a silent video.
    if (format->audio_codec != AV_CODEC_ID_NONE) {
        const AVCodec* audio = avcodec_find_encoder(static_cast<AVCodecID>(format->audio_codec));
        if (!audio || !takes_rate(audio, VIDEO_SAMPLE_RATE)) {
            *reason = name + ": FFmpeg here cannot encode " + codec_name(format->audio_codec) +
                      " at 48 kHz, the sound of " + quoted_extension;
            return false;
        }
    }
    format->description = codec_name(format->video_codec);
    if (format->audio_codec != AV_CODEC_ID_NONE)
        format->description += " and " + codec_name(format->audio_codec);
    format->description += " in " + container_name(muxer);
    return true;
}

// Works from whichever point open() or a write stopped at, since the members start as null and
// FFmpeg's free functions accept that. The file is closed first because freeing the container does
// not close it; after a complete finish() pb is already null. The streams belong to the container
// and go with it.
VideoEncoder::~VideoEncoder() {
    if (container_ && container_->pb)
        avio_closep(&container_->pb);
    avformat_free_context(container_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    av_frame_free(&picture_);
    av_frame_free(&sound_);
    av_packet_free(&packet_);
    sws_freeContext(scaler_);
    swr_free(&resampler_);
}

// Returns false so that callers can write "return fail(...)". The text it leaves in error_ also
// serves as the failed state: write_frame(), write_samples() and finish() refuse to go on once it
// is set. A code of 0 means FFmpeg gave no reason, and leaves only the first part of the message.
bool VideoEncoder::fail(const char* what, int code) {
    error_ = std::string(what) + (code < 0 ? ": " + error_text(code) : "");
    return false;
}

bool VideoEncoder::open_codec(AVCodecContext* codec, AVStream* stream, const char* what) {
    // Such containers keep the codec's setup data in their own header, not in the packets. The
    // flag counts only if it is set before avcodec_open2().
    if (container_->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(codec, codec->codec, nullptr);
    if (code < 0)
        return fail(what, code);
    // Has to follow the opening, which is when the encoder fills in its setup data; the muxer
    // reads it from the stream's parameters.
    code = avcodec_parameters_from_context(stream->codecpar, codec);
    if (code < 0)
        return fail(what, code);
    // Only a wish: avformat_write_header() may choose another base, which is why encode() rescales
    // the times of each packet.
    stream->time_base = codec->time_base;
    return true;
}

bool VideoEncoder::open_video(const VideoSettings& settings) {
    const AVCodec* codec = avcodec_find_encoder(static_cast<AVCodecID>(format_.video_codec));
    video_stream_ = avformat_new_stream(container_, nullptr);
    video_ = avcodec_alloc_context3(codec);
    if (!video_stream_ || !video_)
        return fail("cannot make the video stream", AVERROR(ENOMEM));
    video_->width = settings.width;
    video_->height = settings.height;
    video_->pix_fmt = picture_format(codec);
    // One tick is one frame, so write_frame() can use its plain frame count as the time stamp.
    video_->time_base = AVRational{1, VIDEO_FRAME_RATE};
    video_->framerate = AVRational{VIDEO_FRAME_RATE, 1};
    video_->sample_aspect_ratio = AVRational{1, 1};
    // These tags tell a player how to turn the stored values back into colours, and must agree
    // with the conversion set up in make_scaler(): full range for RGB, limited range with BT.709
    // for YUV.
    const bool rgb = (av_pix_fmt_desc_get(video_->pix_fmt)->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    video_->color_range = rgb ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = rgb ? AVCOL_TRC_IEC61966_2_1 : AVCOL_TRC_BT709;
    video_->colorspace = rgb ? AVCOL_SPC_RGB : AVCOL_SPC_BT709;
    tune(video_);
    if (!open_codec(video_, video_stream_, "cannot start the video encoder"))
        return false;
    picture_ = av_frame_alloc();
    if (!picture_)
        return fail("cannot make a video frame", AVERROR(ENOMEM));
    // av_frame_get_buffer() works out the size of the planes from these three fields, so they come
    // first.
    picture_->format = video_->pix_fmt;
    picture_->width = settings.width;
    picture_->height = settings.height;
    int code = av_frame_get_buffer(picture_, 0);
    if (code < 0)
        return fail("cannot make a video frame", code);
    // av_image_fill_black() wants ptrdiff_t line sizes, while the frame holds them as int.
    ptrdiff_t lines[4] = {};
    for (int i = 0; i < 4; ++i)
        lines[i] = picture_->linesize[i];
    // Black is not zero bytes in YUV: in limited range it is 16 for brightness and 128 for colour,
    // hence the helper, which is given the range as well.
    code = av_image_fill_black(picture_->data, lines, video_->pix_fmt, video_->color_range,
                               settings.width, settings.height);
    return code >= 0 || fail("cannot make a video frame", code);
}

bool VideoEncoder::open_audio() {
    // audio_ stays null in this case, which is how write_samples() and finish() know that there is
    // no sound track.
    if (format_.audio_codec == AV_CODEC_ID_NONE)
        return true;
    const AVCodec* codec = avcodec_find_encoder(static_cast<AVCodecID>(format_.audio_codec));
    audio_stream_ = avformat_new_stream(container_, nullptr);
    audio_ = avcodec_alloc_context3(codec);
    if (!audio_stream_ || !audio_)
        return fail("cannot make the sound track", AVERROR(ENOMEM));
    audio_->sample_rate = VIDEO_SAMPLE_RATE;
    audio_->sample_fmt = sound_format(codec);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&audio_->ch_layout, &stereo);
    audio_->time_base = AVRational{1, VIDEO_SAMPLE_RATE};
    if (format_.audio_codec != AV_CODEC_ID_FLAC)
        audio_->bit_rate =
            format_.audio_codec == AV_CODEC_ID_AAC ? AAC_BITRATE : OTHER_AUDIO_BITRATE;
    if (!open_codec(audio_, audio_stream_, "cannot start the sound encoder"))
        return false;
    // Rate and channels are the same on both sides, so only the sample format changes and as many
    // samples come out as went in. flush_samples() counts on this when it takes its input count as
    // the length of the frame.
    int code =
        swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, audio_->sample_fmt, VIDEO_SAMPLE_RATE,
                            &stereo, AV_SAMPLE_FMT_S16, VIDEO_SAMPLE_RATE, 0, nullptr);
    if (code < 0 || (code = swr_init(resampler_)) < 0)
        return fail("cannot convert the sound", code);
    sound_ = av_frame_alloc();
    if (!sound_)
        return fail("cannot make a sound frame", AVERROR(ENOMEM));
    // Encoders that take any length get a video frame's worth at a time.
    const int frame_size =
        audio_->frame_size > 0 ? audio_->frame_size : VIDEO_SAMPLE_RATE / VIDEO_FRAME_RATE;
    sound_->format = audio_->sample_fmt;
    // Also the record of a whole frame's length: flush_samples() reads it from here on every call.
    sound_->nb_samples = frame_size;
    sound_->sample_rate = VIDEO_SAMPLE_RATE;
    av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
    code = av_frame_get_buffer(sound_, 0);
    return code >= 0 || fail("cannot make a sound frame", code);
}

// Both encoders are opened before the file is, so a codec that will not start leaves a file
// already at that path untouched. After false the object is only good for error(), file_created()
// and destruction.
bool VideoEncoder::open(const VideoSettings& settings) {
    // This level applies to the whole process, not just to this encoder.
    av_log_set_level(AV_LOG_QUIET); // the run reports its own failures, in one line
    if (!video_format_for(settings, &format_, &error_))
        return false;
    int code = avformat_alloc_output_context2(&container_, nullptr, format_.container,
                                              settings.path.c_str());
    if (code < 0)
        return fail("cannot make the file's container", code);
    packet_ = av_packet_alloc();
    if (!packet_)
        return fail("cannot make a packet", AVERROR(ENOMEM));
    if (!open_video(settings) || !open_audio())
        return false;
    code = avio_open(&container_->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0)
        return fail("cannot be created", code);
    // Set before the header is tried, so that file_created() also tells of a file left behind by a
    // failed header.
    file_created_ = true;
    AVDictionary* options = nullptr;
    // The index of these two is written at the end; this option has the muxer move it to the front
    // while the trailer is written, which makes finish() take longer for a large file.
    if (std::strcmp(format_.container, "mp4") == 0 || std::strcmp(format_.container, "mov") == 0)
        av_dict_set(&options, "movflags", "+faststart", 0); // plays while it downloads
    code = avformat_write_header(container_, &options);
    av_dict_free(&options);
    if (code < 0)
        return fail("cannot write the file's header", code);
    // finish() checks this, since a trailer may not be written without a header.
    header_written_ = true;
    return true;
}

// The source's place on the video's frame: where the desktop puts it, on even pixels so that
// subsampled colour lines up with it.
bool VideoEncoder::make_scaler(int source_width, int source_height) {
    const SDL_Rect place =
        ptc_fit_frame(source_width, source_height, video_->width, video_->height);
    // Clearing the lowest bit rounds down to even, and the minimum of 2 keeps a very thin picture
    // from vanishing. The division below comes before the mask: a width of 1434 on a 1920 wide
    // video leaves 486, half is 243, and x becomes 242.
    place_w_ = std::max(2, place.w & ~1);
    place_h_ = std::max(2, place.h & ~1);
    place_x_ = (video_->width - place_w_) / 2 & ~1;
    place_y_ = (video_->height - place_h_) / 2 & ~1;
    // At equal size there is nothing to interpolate, so plain point sampling is enough.
    const bool same_size = place_w_ == source_width && place_h_ == source_height;
    sws_freeContext(scaler_);
    scaler_ = sws_getContext(source_width, source_height, AV_PIX_FMT_0RGB32, place_w_, place_h_,
                             video_->pix_fmt, same_size ? SWS_POINT : SWS_BILINEAR, nullptr,
                             nullptr, nullptr);
    if (!scaler_)
        return fail("cannot convert the frames", 0);
    // The 1 marks the source as full range and the first 0 the result as limited range, matching
    // the tags from open_video(). The last three values are neutral brightness, contrast and
    // saturation, where 1 << 16 stands for 1.0.
    if (video_->colorspace == AVCOL_SPC_BT709)
        sws_setColorspaceDetails(scaler_, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    // Recorded only once the scaler exists; write_frame() compares against these to decide whether
    // to make a new one.
    scaler_width_ = source_width;
    scaler_height_ = source_height;
    return true;
}

// Sends one frame and writes whatever packets are ready, which may be none or several, because
// encoders hold frames back. A null frame tells the encoder that no more will come, and the loop
// then empties it.
bool VideoEncoder::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int code = avcodec_send_frame(codec, frame);
    if (code < 0)
        return fail("cannot encode", code);
    for (;;) {
        code = avcodec_receive_packet(codec, packet_);
        // EAGAIN means that the encoder wants another frame first, EOF that it has been drained;
        // both are normal ends.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0)
            return fail("cannot encode", code);
        if (packet_->duration == 0 && codec == video_)
            packet_->duration = 1; // a frame's; not every encoder says
        // From the codec's ticks to the stream's: a time of 3 in a base of 1/50 becomes 60 in a
        // base of 1/1000. The duration set above is in codec ticks, so it has to be in place
        // before this.
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        // The muxer may hold packets back to put sound and picture in time order. It takes over
        // the packet's data and leaves packet_ blank, ready for the next round without an unref.
        code = av_interleaved_write_frame(container_, packet_);
        if (code < 0)
            return fail("cannot be written", code);
    }
}

bool VideoEncoder::write_frame(const uint32_t* pixels, int source_width, int source_height) {
    if (!error_.empty())
        return false;
    if ((source_width != scaler_width_ || source_height != scaler_height_) &&
        !make_scaler(source_width, source_height))
        return false;
    // The encoder may still hold a reference to the previous picture. In that case this gives the
    // frame its own copy, black bars included; writing without it could alter a frame that is not
    // encoded yet.
    int code = av_frame_make_writable(picture_);
    if (code < 0)
        return fail("cannot make a video frame", code);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(video_->pix_fmt);
    uint8_t* planes[4] = {};
    for (int i = 0; i < 4 && picture_->data[i]; ++i) {
        // Planes 1 and 2 hold colour at reduced size in YUV formats, but are full-size components
        // in planar RGB.
        const bool chroma = (i == 1 || i == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        int step = 1;
        for (int c = 0; c < desc->nb_components; ++c)
            if (desc->comp[c].plane == i)
                step = desc->comp[c].step;
        // Moves each plane's start to the top left corner of the placed picture. In 4:2:0 a place
        // of (240, 30) becomes (120, 15) in the colour planes; in packed 0RGB32 an x of 240 is 960
        // bytes, its step being 4. The scaler then writes with the full line size and leaves the
        // bars alone.
        const int x = chroma ? place_x_ >> desc->log2_chroma_w : place_x_;
        const int y = chroma ? place_y_ >> desc->log2_chroma_h : place_y_;
        planes[i] = picture_->data[i] + static_cast<ptrdiff_t>(y) * picture_->linesize[i] +
                    static_cast<ptrdiff_t>(x) * step;
    }
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    const int source_lines[1] = {source_width * 4};
    {
        Stopwatch converting(&converting_);
        sws_scale(scaler_, source, source_lines, 0, source_height, planes, picture_->linesize);
    }
    picture_->pts = frames_;
    // Lives until the function returns, so it covers both encoding and writing.
    Stopwatch encoding(&encoding_);
    if (!encode(video_, video_stream_, picture_))
        return false;
    // Counted only after success, so frames_written() leaves out a frame that failed.
    ++frames_;
    return true;
}

// Hands the waiting samples to the encoder a whole audio frame at a time; the last call sends
// what is left, padded with silence where the encoder takes only whole frames.
bool VideoEncoder::flush_samples(bool last) {
    const int frame_size = sound_->nb_samples;
    // Counted in stereo pairs, while waiting_ holds two values for each pair; hence the factors of
    // 2.
    size_t used = 0;
    const size_t waiting_frames = waiting_.size() / 2;
    // With frames of 1024 and 2500 pairs waiting, a call that is not the last sends two frames and
    // keeps 452 for the next one.
    while (waiting_frames - used >= static_cast<size_t>(frame_size) ||
           (last && waiting_frames > used)) {
        int count = static_cast<int>(std::min<size_t>(frame_size, waiting_frames - used));
        int code = av_frame_make_writable(sound_);
        if (code < 0)
            return fail("cannot make a sound frame", code);
        const bool small_last = audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(waiting_.data() + 2 * used)};
        {
            Stopwatch converting(&converting_);
            code = swr_convert(resampler_, sound_->data, frame_size, in, count);
        }
        if (code < 0)
            return fail("cannot convert the sound", code);
        if (count < frame_size && !small_last) {
            av_samples_set_silence(sound_->data, count, frame_size - count,
                                   sound_->ch_layout.nb_channels, audio_->sample_fmt);
            count = frame_size;
        }
        sound_->nb_samples = count;
        // The sound's time base is one sample, so the number of samples sent so far is the time
        // stamp.
        sound_->pts = samples_;
        bool ok = false;
        {
            Stopwatch encoding(&encoding_);
            ok = encode(audio_, audio_stream_, sound_);
        }
        // Put back before the result is looked at, because the next call takes the whole frame's
        // length from this field.
        sound_->nb_samples = frame_size;
        if (!ok)
            return false;
        samples_ += count;
        used += static_cast<size_t>(count);
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(2 * used));
    return true;
}

bool VideoEncoder::write_samples(const int16_t* samples, int frames) {
    if (!error_.empty())
        return false;
    // Without a sound track the samples are dropped and the call succeeds, so callers need not ask
    // first. The test on frames also keeps a negative count from turning into a huge size_t below.
    if (!audio_ || frames <= 0)
        return true;
    // Callers may pass any length: with frames of 1024, a first call with 800 pairs encodes
    // nothing, and a second one sends 1024 and leaves 576.
    waiting_.insert(waiting_.end(), samples, samples + 2 * static_cast<size_t>(frames));
    return flush_samples(false);
}

bool VideoEncoder::finish() {
    if (!error_.empty() || !header_written_)
        return false;
    Stopwatch encoding(&encoding_);
    // The remaining samples have to go in before the null frame, after which the encoder accepts
    // no more.
    if (audio_ && (!flush_samples(true) || !encode(audio_, audio_stream_, nullptr)))
        return false;
    if (!encode(video_, video_stream_, nullptr))
        return false;
    // The trailer completes the file's index from the packets written, so both encoders must be
    // empty by now.
    int code = av_write_trailer(container_);
    if (code < 0)
        return fail("cannot be finished", code);
    // Data still buffered is written here, so a full disk may show only now. This also sets pb to
    // null, which keeps the destructor from closing it again.
    code = avio_closep(&container_->pb);
    if (code < 0)
        return fail("cannot be finished", code);
    return true;
}
