// The JPEG decoder: the memory data source; colour, grey, CMYK and YCCK pictures; streams of
// awkward sizes; cut and damaged streams (which must not end the process); pictures it refuses.
#include "resources/jpeg.h"
#include "tools/imagefile/image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

// A smooth picture, words 0x00RRGGBB.
std::vector<uint32_t> make_picture(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t r = static_cast<uint32_t>(x * 255 / (width - 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / (height - 1));
            uint32_t b = static_cast<uint32_t>(128 + 100 * std::sin((x + 2 * y) / 9.0));
            pixels[static_cast<size_t>(y) * width + x] = r << 16 | g << 8 | b;
        }
    }
    return pixels;
}

std::vector<uint8_t> colour_jpeg(int width, int height, int quality = 95) {
    return jpeg_encode(width, height, 3, quality, make_picture(width, height).data());
}

// The same picture grown to exactly total bytes by a comment segment after the start marker,
// so the end-of-image marker stays the last two bytes.
std::vector<uint8_t> with_comment_to_size(const std::vector<uint8_t>& jpeg, size_t total) {
    const size_t segment = total - jpeg.size(); // marker (2) + length (2) + text
    EXPECT_GE(segment, 4u);
    EXPECT_LE(segment, 65537u);
    const size_t length = segment - 2;
    std::vector<uint8_t> out;
    out.reserve(total);
    out.push_back(jpeg[0]); // the start marker
    out.push_back(jpeg[1]);
    out.push_back(0xFF);
    out.push_back(0xFE);
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.resize(out.size() + segment - 4, 'c');
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The offset of the first marker with this code.
size_t find_marker(const std::vector<uint8_t>& jpeg, uint8_t code) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            return i;
    }
    ADD_FAILURE() << "no marker " << int(code);
    return 0;
}

size_t find_frame_header(const std::vector<uint8_t>& jpeg) {
    return find_marker(jpeg, 0xC0);
}

std::vector<uint8_t> with_frame_size(std::vector<uint8_t> jpeg, int width, int height) {
    const size_t sof = find_frame_header(jpeg);
    jpeg[sof + 5] = static_cast<uint8_t>(height >> 8);
    jpeg[sof + 6] = static_cast<uint8_t>(height & 0xFF);
    jpeg[sof + 7] = static_cast<uint8_t>(width >> 8);
    jpeg[sof + 8] = static_cast<uint8_t>(width & 0xFF);
    return jpeg;
}

struct Decoded {
    std::unique_ptr<RawImage> image;
    std::string stderr_text;
};

Decoded decode_capturing_stderr(const std::vector<uint8_t>& bytes) {
    testing::internal::CaptureStderr();
    Decoded result;
    result.image = jpeg_decode(bytes.data(), bytes.size());
    result.stderr_text = testing::internal::GetCapturedStderr();
    return result;
}

int channel(uint32_t word, int shift) {
    return static_cast<int>((word >> shift) & 0xFF);
}

struct ChannelError {
    int worst;
    double mean;
};

// How far the image's channels are from the source words.
ChannelError channel_error(const RawImage& image, const std::vector<uint32_t>& source) {
    ChannelError error{0, 0.0};
    for (size_t i = 0; i < source.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int difference =
                std::abs(channel(image.pixels[i], shift) - channel(source[i], shift));
            error.worst = std::max(error.worst, difference);
            error.mean += difference;
        }
    }
    error.mean /= 3.0 * static_cast<double>(source.size());
    return error;
}

bool same_pixels(const RawImage& a, const RawImage& b) {
    return a.width == b.width && a.height == b.height &&
           std::equal(a.pixels, a.pixels + size_t(a.width) * a.height, b.pixels);
}

// The white two inks leave, multiplied: the nearest integer to the real quotient.
uint32_t nearest_product(int ink_white, int k_white) {
    return static_cast<uint32_t>(std::lround(ink_white * k_white / 255.0));
}

// What four samples 0xCCMMYYKK show by the conversion formula; inverted: each sample is the
// white its ink leaves (255 - ink), as in files with an Adobe marker.
uint32_t formula_colour(uint32_t samples, bool inverted) {
    const auto white = [inverted](uint32_t sample) {
        return static_cast<int>(inverted ? sample : 255 - sample);
    };
    const int k_white = white(samples & 0xFF);
    uint32_t colour = 0;
    for (int shift : {24, 16, 8})
        colour = colour << 8 | nearest_product(white((samples >> shift) & 0xFF), k_white);
    return colour;
}

// The samples a YCCK file stores for ink 0xCCMMYYKK, as words 0xYYBBRRKK: the colour
// transform of the white the inks leave, black as it is.
uint32_t ycck_samples(uint32_t ink) {
    const double r = 255 - (ink >> 24), g = 255 - ((ink >> 16) & 0xFF),
                 b = 255 - ((ink >> 8) & 0xFF);
    const auto byte = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    const uint32_t y = byte(0.299 * r + 0.587 * g + 0.114 * b);
    const uint32_t cb = byte(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
    const uint32_t cr = byte(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
    return y << 24 | cb << 16 | cr << 8 | (ink & 0xFF);
}

// A picture of blocks of ink, each 16 x 16 pixels (one whole coding unit in every sampling
// the writer uses, so no block bleeds into another), words 0xCCMMYYKK.
constexpr int INK_BLOCK = 16, INK_COLUMNS = 4, INK_ROWS = 2;
constexpr int INK_WIDTH = INK_BLOCK * INK_COLUMNS, INK_HEIGHT = INK_BLOCK * INK_ROWS;
constexpr uint32_t INK_BLOCKS[INK_COLUMNS * INK_ROWS] = {
    0x00000000, // none: white
    0x00FFFF00, // red
    0xFF00FF00, // green
    0xFFFF0000, // blue
    0x000000FF, // black alone
    0x00000080, // half black
    0x40806020, // mixtures
    0x20C0A060,
};

std::vector<uint32_t> ink_picture() {
    std::vector<uint32_t> pixels(static_cast<size_t>(INK_WIDTH) * INK_HEIGHT);
    for (int y = 0; y < INK_HEIGHT; ++y)
        for (int x = 0; x < INK_WIDTH; ++x)
            pixels[static_cast<size_t>(y) * INK_WIDTH + x] =
                INK_BLOCKS[(y / INK_BLOCK) * INK_COLUMNS + x / INK_BLOCK];
    return pixels;
}

// libjpeg's own four-component output for a file, words 0xCCMMYYKK, whether it saw an Adobe
// marker and what it takes the stored colour space to be.
struct LibraryCmyk {
    std::vector<uint32_t> samples;
    bool adobe_marker = false;
    J_COLOR_SPACE stored = JCS_UNKNOWN;
};

LibraryCmyk library_cmyk(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    LibraryCmyk result;
    result.adobe_marker = cinfo.saw_Adobe_marker;
    result.stored = cinfo.jpeg_color_space;
    std::vector<JSAMPLE> row(static_cast<size_t>(cinfo.output_width) * 4);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (size_t i = 0; i < row.size(); i += 4)
            result.samples.push_back(uint32_t(row[i]) << 24 | uint32_t(row[i + 1]) << 16 |
                                     uint32_t(row[i + 2]) << 8 | row[i + 3]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

} // namespace

TEST(MemoryRead, TenBytesInFours) {
    uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStream stream{data, 10, 0};
    uint8_t out[4] = {};
    const uint32_t expected_counts[] = {4, 4, 2, 0};
    const uint32_t expected_positions[] = {4, 8, 10, 10};
    for (int call = 0; call < 4; ++call) {
        EXPECT_EQ(memory_read(out, 4, &stream), expected_counts[call]) << "call " << call;
        EXPECT_EQ(stream.position, expected_positions[call]) << "call " << call;
        if (expected_counts[call]) {
            EXPECT_EQ(out[0], 4 * call);
        }
    }
    EXPECT_EQ(out[1], 9); // the short read copied bytes 8 and 9
}

TEST(JpegDecode, ColourPictureIsExactSizeWithAlphaZeroAndCloseColours) {
    const int width = 67, height = 45; // not multiples of the 8 x 8 blocks
    const std::vector<uint32_t> source = make_picture(width, height);
    const std::vector<uint8_t> jpeg = jpeg_encode(width, height, 3, 95, source.data());
    auto image = jpeg_decode(jpeg.data(), jpeg.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(image->pixels[i] >> 24, 0u) << "pixel " << i;
    // Halved colour resolution costs a little at the sharpest colour changes.
    const ChannelError error = channel_error(*image, source);
    EXPECT_LE(error.worst, 20);
    EXPECT_LE(error.mean, 2.0);
}

TEST(JpegDecode, GreyPictureFillsThreeEqualChannels) {
    const int width = 40, height = 24;
    std::vector<uint32_t> source(width * height);
    for (int i = 0; i < width * height; ++i)
        source[i] = static_cast<uint32_t>((i % width) * 6) * 0x010101u;
    const std::vector<uint8_t> jpeg = jpeg_encode(width, height, 1, 95, source.data());
    auto image = jpeg_decode(jpeg.data(), jpeg.size());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);
    for (int i = 0; i < width * height; ++i) {
        const uint32_t p = image->pixels[i];
        ASSERT_EQ(p >> 24, 0u);
        ASSERT_EQ(channel(p, 0), channel(p, 8));
        ASSERT_EQ(channel(p, 0), channel(p, 16));
    }
    const ChannelError error = channel_error(*image, source);
    EXPECT_LE(error.worst, 4);
    EXPECT_LE(error.mean, 1.0);
}

TEST(JpegCmykRow, ConvertsEachConventionByTheFormula) {
    struct Case {
        uint8_t c, m, y, k;
        bool adobe_inverted;
        uint32_t expected;
    } cases[] = {
        {0, 0, 0, 0, false, 0xFFFFFF},        // no ink: white
        {255, 255, 255, 0, false, 0x000000},  // full C, M and Y
        {0, 0, 0, 255, false, 0x000000},      // full black alone
        {0, 255, 255, 0, false, 0xFF0000},    // magenta and yellow: red
        {0, 0, 0, 128, false, 0x7F7F7F},      // 255 x 127 / 255
        {100, 150, 200, 50, false, 0x7D542C}, // 155, 105, 55 each x 205 / 255: 124.6, 84.4, 44.2
        {254, 0, 0, 127, false, 0x018080},    // 1 x 128 / 255 = 0.502 rounds up
        {0, 0, 0, 0, true, 0x000000},         // inverted: 0 is full ink
        {255, 255, 255, 255, true, 0xFFFFFF}, // inverted: 255 is none
        {155, 105, 55, 205, true, 0x7D542C},  // the same inks as above, inverted
        {1, 2, 3, 127, true, 0x000101},       // 0.498 down, 0.996 and 1.494 to 1
        {0x10, 0x20, 0x40, 0x80, true, 0x081020},
    };
    for (const Case& c : cases) {
        // Exactly four bytes on the heap, so a read past them is a sanitizer report.
        const std::vector<uint8_t> samples = {c.c, c.m, c.y, c.k};
        uint32_t word = 0xDEADBEEF;
        jpeg_row_from_cmyk(&word, samples.data(), 1, c.adobe_inverted);
        EXPECT_EQ(word, c.expected) << int(c.c) << " " << int(c.m) << " " << int(c.y) << " "
                                    << int(c.k) << (c.adobe_inverted ? " inverted" : " plain");
    }
}

// Every pair of samples, in both conventions, against the real-valued formula.
TEST(JpegCmykRow, EveryPairRoundsToTheNearest) {
    std::vector<uint8_t> row(256 * 4);
    std::vector<uint32_t> out(256);
    for (bool inverted : {false, true}) {
        for (int k = 0; k < 256; ++k) {
            for (int x = 0; x < 256; ++x) {
                row[4 * x] = static_cast<uint8_t>(x);
                row[4 * x + 1] = static_cast<uint8_t>(255 - x);
                row[4 * x + 2] = static_cast<uint8_t>(x ^ 0x5A);
                row[4 * x + 3] = static_cast<uint8_t>(k);
            }
            jpeg_row_from_cmyk(out.data(), row.data(), 256, inverted);
            const int k_white = inverted ? k : 255 - k;
            for (int x = 0; x < 256; ++x) {
                uint32_t expected = 0;
                for (int c = 0; c < 3; ++c) {
                    const int sample = row[4 * x + c];
                    expected =
                        expected << 8 | nearest_product(inverted ? sample : 255 - sample, k_white);
                }
                ASSERT_EQ(out[x], expected) << "k " << k << " x " << x << " inverted " << inverted;
            }
        }
    }
}

// Four-component files as print workflows and editors write them. With an Adobe marker the
// samples are read inverted, without one plain; either way every pixel is the formula applied to
// libjpeg's own CMYK output, and the blocks show the colours of their ink. A YCCK file without
// the marker cannot be told from CMYK: it reads as plain CMYK of its colour-transformed samples.
TEST(JpegDecode, CmykAndYcckPicturesShowTheirInk) {
    const std::vector<uint32_t> ink = ink_picture();
    struct Case {
        const char* what;
        JpegInk coding;
        bool shows_the_ink;
    } cases[] = {
        {"CMYK with the Adobe marker", {false, true}, true},
        {"CMYK without it", {false, false}, true},
        {"YCCK with the Adobe marker (ImageMagick's CMYK)", {true, true}, true},
        {"YCCK without it", {true, false}, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> jpeg =
            jpeg_encode_ink(INK_WIDTH, INK_HEIGHT, 95, c.coding, ink.data());
        const LibraryCmyk library = library_cmyk(jpeg);
        ASSERT_EQ(library.adobe_marker, c.coding.adobe_marker) << c.what;
        ASSERT_EQ(library.stored, c.coding.ycck && c.coding.adobe_marker ? JCS_YCCK : JCS_CMYK)
            << c.what;
        auto image = jpeg_decode(jpeg.data(), jpeg.size());
        ASSERT_NE(image, nullptr) << c.what;
        ASSERT_EQ(image->width, INK_WIDTH) << c.what;
        ASSERT_EQ(image->height, INK_HEIGHT) << c.what;
        for (size_t i = 0; i < ink.size(); ++i)
            ASSERT_EQ(image->pixels[i], formula_colour(library.samples[i], library.adobe_marker))
                << c.what << ", pixel " << i;
        for (int block = 0; block < INK_COLUMNS * INK_ROWS; ++block) {
            const int x = (block % INK_COLUMNS) * INK_BLOCK + INK_BLOCK / 2;
            const int y = (block / INK_COLUMNS) * INK_BLOCK + INK_BLOCK / 2;
            const uint32_t samples =
                c.shows_the_ink ? INK_BLOCKS[block] : ycck_samples(INK_BLOCKS[block]);
            const uint32_t expected = formula_colour(samples, false);
            const uint32_t shown = image->pixels[static_cast<size_t>(y) * INK_WIDTH + x];
            for (int shift : {0, 8, 16})
                EXPECT_LE(std::abs(channel(shown, shift) - channel(expected, shift)), 2)
                    << c.what << ", block " << block << ": " << std::hex << shown << " for "
                    << expected;
        }
    }
}

// The source hands out 4096 bytes a refill: streams that end inside the first chunk, exactly
// at its end, or exactly at the end of a later chunk all decode without a warning.
TEST(JpegDecode, StreamSizesAroundTheRefillChunk) {
    const std::vector<uint8_t> plain = colour_jpeg(32, 24);
    ASSERT_LT(plain.size() + 4, 4096u);
    auto reference = jpeg_decode(plain.data(), plain.size());
    ASSERT_NE(reference, nullptr);
    for (size_t total : {plain.size(), size_t(4096), size_t(8192), size_t(3 * 4096)}) {
        const std::vector<uint8_t> jpeg =
            total == plain.size() ? plain : with_comment_to_size(plain, total);
        ASSERT_EQ(jpeg.size(), total);
        Decoded decoded = decode_capturing_stderr(jpeg);
        ASSERT_NE(decoded.image, nullptr) << total << " bytes";
        EXPECT_TRUE(same_pixels(*decoded.image, *reference)) << total << " bytes";
        EXPECT_EQ(decoded.stderr_text, "") << total << " bytes";
    }
}

// A comment segment longer than two chunks is skipped across refills.
TEST(JpegDecode, LongSegmentIsSkippedAcrossRefills) {
    const std::vector<uint8_t> plain = colour_jpeg(32, 24);
    auto reference = jpeg_decode(plain.data(), plain.size());
    const std::vector<uint8_t> jpeg = with_comment_to_size(plain, plain.size() + 10000);
    auto image = jpeg_decode(jpeg.data(), jpeg.size());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(same_pixels(*image, *reference));
}

TEST(JpegDecode, StreamCutShortStillGivesThePictureAndTheWarning) {
    const std::vector<uint8_t> plain = colour_jpeg(64, 48);
    const size_t scan_start = find_marker(plain, 0xDA); // start of scan
    // Without the end marker only; and halfway through the entropy-coded data.
    for (size_t keep : {plain.size() - 2, (scan_start + plain.size()) / 2}) {
        std::vector<uint8_t> cut(plain.begin(), plain.begin() + static_cast<long>(keep));
        Decoded decoded = decode_capturing_stderr(cut);
        ASSERT_NE(decoded.image, nullptr) << keep << " bytes kept";
        EXPECT_EQ(decoded.image->width, 64);
        EXPECT_EQ(decoded.image->height, 48);
        EXPECT_NE(decoded.stderr_text.find("Premature end of JPEG file"), std::string::npos)
            << decoded.stderr_text;
    }
}

// Fatal library errors give null with the library's message and leave the process running;
// the decoder works normally afterwards.
TEST(JpegDecode, FatalErrorsGiveNullWithTheMessage) {
    const std::vector<uint8_t> good = colour_jpeg(16, 16);
    std::vector<uint8_t> twelve_bit = good;
    twelve_bit[find_frame_header(good) + 4] = 12; // sample precision
    std::vector<uint8_t> header_only(good.begin(), good.begin() + 2);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"zero length", {}, "Empty input file"},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "Not a JPEG file"},
        {"unsupported precision", twelve_bit, "Unsupported JPEG data precision 12"},
        {"no frame after the start marker", header_only, "JPEG datastream contains no image"},
        {"zero height", with_frame_size(good, 16, 0), "Empty JPEG image"},
    };
    for (const Case& c : cases) {
        // A zero-length resource still comes with a valid pointer, as file_load gives it.
        const uint8_t dummy = 0;
        testing::internal::CaptureStderr();
        auto image = jpeg_decode(c.bytes.empty() ? &dummy : c.bytes.data(), c.bytes.size());
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(image, nullptr) << c.what;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(jpeg_decode(good.data(), good.size()), nullptr) << "after " << c.what;
    }
}

// Pictures whose pixels would pass 256 MiB are refused after the header is read.
TEST(JpegDecode, OversizedPictureIsRefused) {
    const std::vector<uint8_t> good = colour_jpeg(16, 16);
    for (auto [width, height] : {std::pair{8192, 8193}, std::pair{65500, 65500}}) {
        const std::vector<uint8_t> jpeg = with_frame_size(good, width, height);
        Decoded decoded = decode_capturing_stderr(jpeg);
        EXPECT_EQ(decoded.image, nullptr) << width << " x " << height;
    }
}

TEST(JpegDecode, NullWithoutLengthReadsAsEmpty) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(jpeg_decode(nullptr, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty input file"), std::string::npos);
}

// The data source itself, driven directly through a decompression object.
class MemorySourceTest : public testing::Test {
protected:
    void SetUp() override {
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    void TearDown() override { jpeg_destroy_decompress(&cinfo); }

    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    std::vector<uint8_t> data = std::vector<uint8_t>(10000);
};

TEST_F(MemorySourceTest, InstallingAgainReusesTheRecordAndBuffer) {
    MemoryStream first{data.data(), 100, 0};
    MemoryStream second{data.data() + 50, 10, 0};
    jpeg_memory_src(&cinfo, &first);
    jpeg_source_mgr* record = cinfo.src;
    ASSERT_NE(record, nullptr);
    record->init_source(&cinfo);
    ASSERT_TRUE(record->fill_input_buffer(&cinfo));
    const JOCTET* buffer = record->next_input_byte;
    EXPECT_EQ(record->bytes_in_buffer, 100u);

    jpeg_memory_src(&cinfo, &second);
    EXPECT_EQ(cinfo.src, record);
    EXPECT_EQ(record->bytes_in_buffer, 0u);
    EXPECT_EQ(record->next_input_byte, nullptr);
    ASSERT_TRUE(record->fill_input_buffer(&cinfo));
    EXPECT_EQ(record->next_input_byte, buffer);
    EXPECT_EQ(record->bytes_in_buffer, 10u);
    EXPECT_EQ(record->next_input_byte[0], data[50]);
}

TEST_F(MemorySourceTest, SkipCrossesRefillsThenMeetsTheInsertedEnd) {
    MemoryStream stream{data.data(), static_cast<uint32_t>(data.size()), 0};
    jpeg_memory_src(&cinfo, &stream);
    jpeg_source_mgr* source = cinfo.src;
    source->init_source(&cinfo);
    ASSERT_TRUE(source->fill_input_buffer(&cinfo));
    EXPECT_EQ(source->bytes_in_buffer, 4096u);

    source->skip_input_data(&cinfo, 0); // nothing
    source->skip_input_data(&cinfo, -5);
    EXPECT_EQ(source->next_input_byte[0], data[0]);

    source->skip_input_data(&cinfo, 5000); // into the second chunk
    EXPECT_EQ(source->next_input_byte[0], data[5000]);
    EXPECT_EQ(source->bytes_in_buffer, 8192u - 5000u);

    source->skip_input_data(&cinfo, 4000); // into the last, short chunk
    EXPECT_EQ(source->next_input_byte[0], data[9000]);
    EXPECT_EQ(source->bytes_in_buffer, 1000u);

    source->skip_input_data(&cinfo, 1000); // exactly to the end of the data
    EXPECT_EQ(source->bytes_in_buffer, 0u);
    EXPECT_EQ(cinfo.err->num_warnings, 0);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(source->fill_input_buffer(&cinfo));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(source->bytes_in_buffer, 2u);
    EXPECT_EQ(source->next_input_byte[0], 0xFF);
    EXPECT_EQ(source->next_input_byte[1], JPEG_EOI);
    EXPECT_EQ(cinfo.err->num_warnings, 1);
    EXPECT_NE(text.find("Premature end of JPEG file"), std::string::npos) << text;
}
