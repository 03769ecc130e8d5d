#include "tools/tarnholm-make/make_image.h"

#include "tools/tarnholm-make/make_exif.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <string_view>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool is_jpeg(const std::vector<uint8_t>& b) {
    return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

bool is_png(const std::vector<uint8_t>& b) {
    return b.size() >= sizeof PNG_SIGNATURE &&
           std::memcmp(b.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0;
}

// The kind of picture the bytes begin like, among those people try most, or null.
const char* other_format(const std::vector<uint8_t>& b) {
    const auto has = [&](size_t at, std::string_view text) {
        return b.size() >= at + text.size() &&
               std::memcmp(b.data() + at, text.data(), text.size()) == 0;
    };
    if (has(0, "GIF87a") || has(0, "GIF89a"))
        return "a GIF";
    if (has(0, "BM"))
        return "a BMP";
    if (has(0, std::string_view("II*\0", 4)) || has(0, std::string_view("MM\0*", 4)))
        return "a TIFF";
    if (has(0, "RIFF") && has(8, "WEBP"))
        return "a WebP";
    if (has(4, "ftypheic") || has(4, "ftypheix") || has(4, "ftypmif1") || has(4, "ftypavif"))
        return "a HEIF or AVIF";
    if (has(0, "\xff\x0a") || has(4, "JXL "))
        return "a JPEG XL";
    if (has(0, "8BPS"))
        return "a Photoshop";
    return nullptr;
}

std::string not_jpeg_or_png(const std::vector<uint8_t>& bytes) {
    const char* other = other_format(bytes);
    return other ? std::string(other) + " picture, not a JPEG or a PNG"
                 : "neither a JPEG nor a PNG (by its first bytes)";
}

bool too_large(uint64_t width, uint64_t height, std::string* why) {
    if (width * height <= IMAGE_PIXEL_LIMIT)
        return false;
    *why = std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the 100 million a picture may have";
    return true;
}

bool too_hungry(const ImageProbe& probe, std::string* why) {
    if (probe.memory <= IMAGE_MEMORY_LIMIT)
        return false;
    *why = std::to_string(probe.width) + " x " + std::to_string(probe.height) +
           " pixels that take " + std::to_string(probe.memory >> 20) +
           " MiB to decode, more than the " + std::to_string(IMAGE_MEMORY_LIMIT >> 20) +
           " MiB a picture may take";
    return true;
}

// Working memory beyond the large buffers counted: rows, tables, the resized picture.
constexpr uint64_t MEMORY_MARGIN = uint64_t{8} << 20;

// ---- JPEG through libjpeg, whose fatal errors come back here instead of ending the process.

struct JpegSession {
    jpeg_error_mgr manager; // first: libjpeg's error pointer points at the session
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
    bool damaged = false; // a warning that the picture is not whole
    bool too_many_scans = false;
};

JpegSession* session_of(j_common_ptr info) {
    return reinterpret_cast<JpegSession*>(info->err);
}

void jpeg_failed(j_common_ptr info) {
    info->err->format_message(info, session_of(info)->message);
    longjmp(session_of(info)->jump, 1);
}

// Warnings about bytes skipped between segments, an unknown JFIF revision or a bad ICC
// profile (never read here) leave every pixel as it should be; cameras write such files.
bool harmless(int code) {
    return code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC;
}

// Keeps the first warning of damage: a stream cut short, say, only warns, and is refused.
void jpeg_warned(j_common_ptr info, int level) {
    JpegSession* session = session_of(info);
    if (level >= 0 || harmless(info->err->msg_code) || session->damaged)
        return;
    session->damaged = true;
    info->err->format_message(info, session->message);
}

// Called between the scans that jpeg_start_decompress reads.
void jpeg_progressed(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= IMAGE_SCAN_LIMIT)
        return;
    session_of(info)->too_many_scans = true;
    longjmp(session_of(info)->jump, 1);
}

std::string jpeg_failure(const JpegSession& session) {
    if (session.too_many_scans)
        return "a JPEG of more than " + std::to_string(IMAGE_SCAN_LIMIT) + " scans";
    if (session.manager.msg_code == JERR_OUT_OF_MEMORY)
        return IMAGE_OUT_OF_MEMORY;
    if (session.manager.msg_code == JERR_NO_BACKING_STORE)
        return "a JPEG that takes more than the " + std::to_string(IMAGE_MEMORY_LIMIT >> 20) +
               " MiB a picture may take to decode";
    return std::string("a JPEG that cannot be decoded (") + session.message + ")";
}

// The smallest scaling n/8 whose output still covers the fit of the picture into the box.
unsigned jpeg_scale(int width, int height, int box_w, int box_h) {
    // A 4000 x 3000 picture in an 800 x 450 box fits at 0.15, as 600 x 450. One eighth gives 500 x
    // 375, too small; two eighths give 1000 x 750, which covers the fit with the extra pixel asked
    // for, so the result is 2. A picture that has to grow finds no n below 8 and is decoded at
    // full size.
    const double fit =
        std::min(static_cast<double>(box_w) / width, static_cast<double>(box_h) / height);
    for (unsigned n = 1; n < 8; ++n)
        if (std::ceil(width * n / 8.0) >= std::ceil(width * fit) + 1 &&
            std::ceil(height * n / 8.0) >= std::ceil(height * fit) + 1)
            return n;
    return 8;
}

int output_channels(const jpeg_decompress_struct& info) {
    return info.num_components == 1 ? 1 : 3;
}

// What decoding takes, libjpeg's own buffers included: a picture coded in several scans
// (progressive ones) keeps every coefficient of the whole picture until the last scan.
uint64_t jpeg_memory(const jpeg_decompress_struct& info, bool turned) {
    uint64_t coefficients = 0;
    if (info.progressive_mode || info.comps_in_scan < info.num_components)
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            const auto round_up = [](uint64_t n, uint64_t m) { return (n + m - 1) / m * m; };
            coefficients += round_up(comp.width_in_blocks, comp.h_samp_factor) *
                            round_up(comp.height_in_blocks, comp.v_samp_factor) * DCTSIZE2 *
                            sizeof(JCOEF);
        }
    const uint64_t output =
        uint64_t{info.output_width} * info.output_height * output_channels(info);
    return coefficients + output * (turned ? 2 : 1) + MEMORY_MARGIN;
}

// CMYK to red, green and blue; under an Adobe marker the inks are stored inverted.
void cmyk_row_to_rgb(const JSAMPLE* in, uint8_t* out, unsigned width, bool adobe_inverted) {
    // white is the light an ink lets through, 0 to 255, and black dims each colour by
    // multiplication. Without inversion, cyan 0 and black 51 give red 255 * 204 / 255 = 204; an
    // Adobe file stores the same inks as 255 and 204.
    const auto white = [adobe_inverted](JSAMPLE ink) { return adobe_inverted ? ink : 255 - ink; };
    for (unsigned x = 0; x < width; ++x, in += 4, out += 3)
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint8_t>(white(in[c]) * white(in[3]) / 255);
}

// Reads the JPEG's header into *probe and, when image is given, decodes the picture at the
// scale its box asks for. Box sizes are of the upright picture, so turned for a sideways one.
// Local objects with destructors are all made before setjmp, and every allocation of this
// side happens before libjpeg's decoding starts.
bool jpeg_run(const std::vector<uint8_t>& bytes, int box_w, int box_h, int orientation,
              ImageProbe* probe, Image8* image, std::string* why) {
    jpeg_decompress_struct info;
    JpegSession session;
    jpeg_progress_mgr progress{};
    std::vector<JSAMPLE> row;
    info.err = jpeg_std_error(&session.manager);
    session.manager.error_exit = jpeg_failed;
    session.manager.emit_message = jpeg_warned;
    progress.progress_monitor = jpeg_progressed;
    if (setjmp(session.jump)) {
        jpeg_destroy_decompress(&info);
        *why = jpeg_failure(session);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = static_cast<long>(IMAGE_MEMORY_LIMIT);
    info.progress = &progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const int w = static_cast<int>(info.image_width), h = static_cast<int>(info.image_height);
    const bool sideways = orientation >= 5;
    info.scale_num = sideways ? jpeg_scale(w, h, box_h, box_w) : jpeg_scale(w, h, box_w, box_h);
    info.scale_denom = 8;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    *probe = {w, h, jpeg_memory(info, orientation > 1)};
    bool go_on = !too_large(info.image_width, info.image_height, why) && !too_hungry(*probe, why);
    if (go_on && image) {
        image->width = static_cast<int>(info.output_width);
        image->height = static_cast<int>(info.output_height);
        image->channels = output_channels(info);
        try {
            image->px.resize(static_cast<size_t>(image->width) * image->height * image->channels);
            row.resize(static_cast<size_t>(info.output_width) * info.output_components);
        } catch (const std::bad_alloc&) {
            *why = IMAGE_OUT_OF_MEMORY;
            go_on = false;
        }
    }
    if (!go_on || !image) {
        jpeg_destroy_decompress(&info);
        return go_on;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        uint8_t* out = image->px.data() +
                       static_cast<size_t>(info.output_scanline) * image->width * image->channels;
        JSAMPROW rows[1] = {cmyk ? row.data() : out};
        jpeg_read_scanlines(&info, rows, 1);
        if (cmyk)
            cmyk_row_to_rgb(row.data(), out, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (session.damaged)
        *why = std::string("a damaged JPEG (") + session.message + ")";
    return !session.damaged;
}

// ---- PNG through stb_image, which is handed nothing but a PNG ----

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0;
    bool interlaced = false;
    bool transparent_colour = false; // a tRNS chunk, which gives the picture an alpha channel
};

uint32_t big_endian_32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Whether a tRNS chunk comes before the first IDAT, walking the chunks' lengths only.
bool has_transparency(const std::vector<uint8_t>& b) {
    for (size_t at = 8; at + 8 <= b.size();) {
        const uint32_t length = big_endian_32(&b[at]);
        if (std::memcmp(&b[at + 4], "tRNS", 4) == 0)
            return true;
        if (std::memcmp(&b[at + 4], "IDAT", 4) == 0 || length > b.size() - at - 8)
            return false;
        at += 12 + length;
    }
    return false;
}

// The IHDR chunk that follows the signature; false when it is missing or out of range.
bool png_header(const std::vector<uint8_t>& b, PngHeader* header) {
    if (b.size() < 33 || big_endian_32(&b[8]) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0)
        return false;
    *header = {big_endian_32(&b[16]), big_endian_32(&b[20]), b[24], b[25], b[28] != 0,
               has_transparency(b)};
    const bool sized = header->width > 0 && header->height > 0 && header->width <= INT32_MAX &&
                       header->height <= INT32_MAX;
    const int d = header->depth;
    const bool coded = (header->colour == 0 && (d == 1 || d == 2 || d == 4 || d == 8 || d == 16)) ||
                       (header->colour == 3 && (d == 1 || d == 2 || d == 4 || d == 8)) ||
                       ((header->colour == 2 || header->colour == 4 || header->colour == 6) &&
                        (d == 8 || d == 16));
    return sized && coded;
}

int png_channels(const PngHeader& header) {
    return header.colour == 0 || header.colour == 4 ? 1 : 3;
}

// What stb_image takes, step by step, of which the largest counts: the IDAT chunks gathered
// (growing by doubling), then the inflated rows and the picture made from them at the file's
// own depth and channels (a palette becomes three or four, a transparent colour adds an alpha
// channel; an interlaced picture has a pass besides); then that picture and its 8-bit form;
// then the 8-bit picture and the one with the channels asked for; then that and its copy
// here, or its turned copy.
uint64_t png_memory(const PngHeader& header, size_t file_bytes) {
    constexpr int SAMPLES[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
    const int stored = SAMPLES[header.colour];
    const int expanded =
        (header.colour == 3 ? 3 : stored) + (header.transparent_colour && stored < 4 ? 1 : 0);
    const uint64_t pixels = uint64_t{header.width} * header.height;
    const uint64_t rows =
        ((uint64_t{header.width} * stored * header.depth + 7) / 8 + 1) * header.height;
    const uint64_t picture = pixels * expanded * (header.depth == 16 ? 2 : 1);
    const uint64_t bytes8 = pixels * expanded, wanted = pixels * png_channels(header);
    const uint64_t inflating = rows + picture + (header.interlaced ? picture / 2 : 0);
    const uint64_t steps = std::max({inflating, picture + bytes8, bytes8 + wanted, 2 * wanted});
    return 2 * uint64_t{file_bytes} + steps + MEMORY_MARGIN;
}

bool png_probe(const std::vector<uint8_t>& bytes, ImageProbe* probe, PngHeader* header,
               std::string* why) {
    if (!png_header(bytes, header)) {
        *why = "a damaged PNG (no header that can be read)";
        return false;
    }
    *probe = {static_cast<int>(header->width), static_cast<int>(header->height),
              png_memory(*header, bytes.size())};
    return !too_large(header->width, header->height, why) && !too_hungry(*probe, why);
}

bool png_decode(const std::vector<uint8_t>& bytes, const PngHeader& header, Image8* image,
                std::string* why) {
    const int channels = png_channels(header);
    int w = 0, h = 0, got = 0;
    uint8_t* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &got, channels);
    if (!pixels) {
        const std::string reason = stbi_failure_reason();
        *why = reason == "outofmem" ? IMAGE_OUT_OF_MEMORY
                                    : "a PNG that cannot be decoded (" + reason + ")";
        return false;
    }
    image->width = w;
    image->height = h;
    image->channels = channels;
    try {
        image->px.assign(pixels, pixels + static_cast<size_t>(w) * h * channels);
    } catch (const std::bad_alloc&) {
        *why = IMAGE_OUT_OF_MEMORY;
    }
    stbi_image_free(pixels);
    return !image->px.empty();
}

// The mirrorings act on the stored picture's axes, after the swap.
struct Turn {
    bool swap, mirror_x, mirror_y;
};
// The EXIF orientations 1 to 8 as an axis swap and mirrorings of the stored picture.
constexpr Turn TURNS[8] = {{false, false, false}, {false, true, false}, {false, true, true},
                           {false, false, true},  {true, false, false}, {true, false, true},
                           {true, true, true},    {true, true, false}};

// The image turned as the EXIF orientation (2-8) says; an upright one is handed back as it is.
Image8 turn_upright(Image8 in, int orientation) {
    if (orientation <= 1 || orientation > 8)
        return in;
    const Turn turn = TURNS[orientation - 1];
    const int w = in.width, h = in.height, c = in.channels;
    Image8 out;
    out.width = turn.swap ? h : w;
    out.height = turn.swap ? w : h;
    out.channels = c;
    out.px.resize(in.px.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The stored pixel: the axes swapped for a sideways turn, then mirrored.
            const int u = turn.swap ? y : x, v = turn.swap ? x : y;
            const int sx = turn.mirror_x ? w - 1 - u : u, sy = turn.mirror_y ? h - 1 - v : v;
            std::memcpy(&out.px[(static_cast<size_t>(y) * out.width + x) * c],
                        &in.px[(static_cast<size_t>(sy) * w + sx) * c], static_cast<size_t>(c));
        }
    return out;
}

} // namespace

bool image_probe(const std::vector<uint8_t>& bytes, int box_w, int box_h, ImageProbe* probe,
                 std::string* why) {
    PngHeader header;
    try {
        if (is_jpeg(bytes))
            return jpeg_run(bytes, box_w, box_h, exif_orientation(bytes.data(), bytes.size()),
                            probe, nullptr, why);
        if (is_png(bytes))
            return png_probe(bytes, probe, &header, why);
    } catch (const std::bad_alloc&) {
        *why = IMAGE_OUT_OF_MEMORY;
        return false;
    }
    *why = not_jpeg_or_png(bytes);
    return false;
}

bool image_decode(const std::vector<uint8_t>& bytes, int box_w, int box_h, Image8* image,
                  std::string* why) {
    const int orientation = exif_orientation(bytes.data(), bytes.size());
    ImageProbe probe;
    PngHeader header;
    Image8 stored;
    try {
        const bool ok =
            is_jpeg(bytes) ? jpeg_run(bytes, box_w, box_h, orientation, &probe, &stored, why)
            : is_png(bytes)
                ? png_probe(bytes, &probe, &header, why) && png_decode(bytes, header, &stored, why)
                : (*why = not_jpeg_or_png(bytes), false);
        if (!ok)
            return false;
        *image = turn_upright(std::move(stored), orientation);
        return true;
    } catch (const std::bad_alloc&) {
        *why = IMAGE_OUT_OF_MEMORY;
        return false;
    }
}

Image8 image_resize(const Image8& image, int width, int height) {
    if (image.width == width && image.height == height)
        return image;
    Image8 out;
    out.width = width;
    out.height = height;
    out.channels = image.channels;
    out.px.resize(static_cast<size_t>(width) * height * image.channels);
    // The zero strides mean rows packed without padding, as Image8 keeps them.
    stbir_resize_uint8_srgb(image.px.data(), image.width, image.height, 0, out.px.data(), width,
                            height, 0, image.channels, STBIR_ALPHA_CHANNEL_NONE, 0);
    return out;
}

Picture image_to_picture(const Image8& image) {
    Picture pic = pic_make(image.width, image.height, {});
    for (size_t i = 0; i < pic.px.size(); ++i) {
        const uint8_t* p = &image.px[i * image.channels];
        const uint8_t r = p[0], g = image.channels == 3 ? p[1] : p[0],
                      b = image.channels == 3 ? p[2] : p[0];
        // A plain division with no gamma curve, so the values stay coded as they were in the file.
        pic.px[i] = {r / 255.0f, g / 255.0f, b / 255.0f};
    }
    return pic;
}

std::vector<uint32_t> image_words(const Image8& image) {
    std::vector<uint32_t> words(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* p = &image.px[i * image.channels];
        const uint32_t r = p[0], g = image.channels == 3 ? p[1] : p[0],
                       b = image.channels == 3 ? p[2] : p[0];
        // Red 255, green 128 and blue 0 give 0x00ff8000.
        words[i] = r << 16 | g << 8 | b;
    }
    return words;
}
