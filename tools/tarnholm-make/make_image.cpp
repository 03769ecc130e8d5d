/*
 * Turns the bytes of a photograph into upright 8-bit pixels and converts those for drawing or
 * coding. image_decode reads the EXIF orientation first, sends the bytes to libjpeg or stb_image,
 * and turns the stored picture last, so the decoders work in stored axes while callers see only
 * upright ones. A JPEG may come out larger than the box asks for, and image_resize then brings it
 * to the exact size. image_to_picture and image_words both spread a grey value over the three
 * colours.
 */
#include "tools/tarnholm-make/make_image.h"

#include "tools/tarnholm-make/make_exif.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <stb_image.h>
#include <stb_image_resize.h>

namespace {

bool is_jpeg(const std::vector<uint8_t>& b) {
    return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

// Larger pictures than any camera makes are refused before their pixels are allocated.
constexpr uint64_t MAX_PIXELS = 100'000'000;

bool too_large(int width, int height, std::string* why) {
    // The product is taken in 64 bits because it can pass the range of int: 60000 x 60000 is
    // 3,600,000,000.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= MAX_PIXELS)
        return false;
    *why = std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the 100 million a picture may have";
    return true;
}

// Orientations 5 to 8 exchange width and height; these must stay the same ones that have swap set
// in TURNS.
bool turns_sideways(int orientation) {
    return orientation >= 5;
}

// ---- JPEG through libjpeg, whose fatal errors come back here instead of ending the process.

struct JpegFailure {
    // Must stay the first member: libjpeg hands the callbacks a pointer to the manager, and they
    // cast it back to the whole JpegFailure.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect error_exit to return, so this jumps back to the setjmp in jpeg_decode.
// The message is formatted before the jump, while the error's details are still at hand.
void jpeg_failed(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    info->err->format_message(info, failure->message);
    longjmp(failure->jump, 1);
}

// Keeps the first warning: a damaged stream (cut short, say) only warns, and is refused.
void jpeg_warned(j_common_ptr info, int level) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    // Negative levels are warnings about corrupt data; the others are trace messages and are
    // dropped.
    if (level < 0 && info->err->num_warnings++ == 0)
        info->err->format_message(info, failure->message);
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

// Decodes with libjpeg; box sizes are of the upright picture, so turned for a sideways one.
// Local objects with destructors are all made before setjmp.
bool jpeg_decode(const std::vector<uint8_t>& bytes, int box_w, int box_h, bool sideways,
                 Image8* image, std::string* why) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    std::vector<JSAMPLE> row;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_failed;
    failure.manager.emit_message = jpeg_warned;
    // setjmp returns 0 on the first pass; a fatal error in one of the libjpeg calls below comes
    // back here with 1 and failure.message filled in. The image may be half written by then.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        *why = std::string("not a JPEG that can be decoded (") + failure.message + ")";
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const int w = static_cast<int>(info.image_width), h = static_cast<int>(info.image_height);
    if (too_large(w, h, why)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The scale and the colour space have to be set after jpeg_read_header, which fills in
    // defaults, and before jpeg_start_decompress, which fixes the output size from them. For a
    // sideways 4000 x 3000 picture and an 800 x 450 box, the stored axes are fitted into 450 x 800
    // and one eighth, 500 x 375, is enough.
    info.scale_num = sideways ? jpeg_scale(w, h, box_h, box_w) : jpeg_scale(w, h, box_w, box_h);
    info.scale_denom = 8;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so four-ink pictures are taken as CMYK
    // and converted row by row below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    image->channels = info.num_components == 1 ? 1 : 3;
    image->px.resize(static_cast<size_t>(image->width) * image->height * image->channels);
    row.resize(static_cast<size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        // The address is worked out before the read because jpeg_read_scanlines advances
        // output_scanline. Grey and RGB rows are decoded straight into the image; CMYK needs four
        // bytes per pixel and goes through row.
        uint8_t* out = image->px.data() +
                       static_cast<size_t>(info.output_scanline) * image->width * image->channels;
        JSAMPROW rows[1] = {cmyk ? row.data() : out};
        jpeg_read_scanlines(&info, rows, 1);
        if (cmyk)
            cmyk_row_to_rgb(row.data(), out, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    // Counted only after jpeg_finish_decompress, so that a warning from any stage of the decoding
    // refuses the picture.
    const bool damaged = info.err->num_warnings > 0;
    jpeg_destroy_decompress(&info);
    if (damaged)
        *why = std::string("a damaged JPEG (") + failure.message + ")";
    return !damaged;
}

// ---- PNG (and whatever else stb_image reads) ----

bool stb_decode(const std::vector<uint8_t>& bytes, Image8* image, std::string* why) {
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp)) {
        *why = "neither a JPEG nor a PNG that can be read";
        return false;
    }
    if (too_large(w, h, why))
        return false;
    // One or two components mean grey without or with alpha, three or four mean colour; asking for
    // 1 or 3 makes stb_image drop the alpha.
    const int channels = comp <= 2 ? 1 : 3;
    int got = 0;
    uint8_t* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &got, channels);
    if (!pixels) {
        *why = std::string("cannot be decoded (") + stbi_failure_reason() + ")";
        return false;
    }
    image->width = w;
    image->height = h;
    image->channels = channels;
    // The pixels are copied because stb_image's buffer has to be released with stbi_image_free.
    image->px.assign(pixels, pixels + static_cast<size_t>(w) * h * channels);
    stbi_image_free(pixels);
    return true;
}

// The mirrorings act on the stored picture's axes, after the swap.
struct Turn {
    bool swap, mirror_x, mirror_y;
};
// The EXIF orientations 1 to 8 as an axis swap and mirrorings of the stored picture.
constexpr Turn TURNS[8] = {{false, false, false}, {false, true, false}, {false, true, true},
                           {false, false, true},  {true, false, false}, {true, false, true},
                           {true, true, true},    {true, true, false}};

// The image turned as the EXIF orientation (2-8) says.
Image8 turn_upright(const Image8& in, int orientation) {
    // Besides sparing upright pictures the work, this keeps the index into TURNS within its eight
    // entries.
    if (orientation <= 1 || orientation > 8)
        return in;
    const Turn turn = TURNS[orientation - 1];
    const int w = in.width, h = in.height, c = in.channels;
    Image8 out;
    out.width = turns_sideways(orientation) ? h : w;
    out.height = turns_sideways(orientation) ? w : h;
    out.channels = c;
    out.px.resize(in.px.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The stored pixel: the axes swapped for a sideways turn, then mirrored.
            const int u = turn.swap ? y : x, v = turn.swap ? x : y;
            // Orientation 6 swaps and mirrors y: for a stored 4 x 3 picture, output pixel (0, 0)
            // comes from stored (0, 2), so the bottom left corner moves to the top left, a quarter
            // turn clockwise.
            const int sx = turn.mirror_x ? w - 1 - u : u, sy = turn.mirror_y ? h - 1 - v : v;
            std::memcpy(&out.px[(static_cast<size_t>(y) * out.width + x) * c],
                        &in.px[(static_cast<size_t>(sy) * w + sx) * c], static_cast<size_t>(c));
        }
    return out;
}

} // namespace

bool image_decode(const std::vector<uint8_t>& bytes, int box_w, int box_h, Image8* image,
                  std::string* why) {
    const int orientation = exif_orientation(bytes.data(), bytes.size());
    // Decoding goes into a local image so that a failure leaves the caller's image untouched.
    Image8 stored;
    const bool ok =
        is_jpeg(bytes) ? jpeg_decode(bytes, box_w, box_h, turns_sideways(orientation), &stored, why)
                       : stb_decode(bytes, &stored, why);
    if (!ok)
        return false;
    *image = turn_upright(stored, orientation);
    return true;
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
