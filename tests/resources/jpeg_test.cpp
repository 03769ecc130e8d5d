// The JPEG decoder: the memory data source, colour and grey pictures, streams of awkward sizes,
// cut and damaged streams (which must not end the process) and pictures it refuses.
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

TEST(JpegDecode, CmykPictureGivesNull) {
    std::vector<uint32_t> source(16 * 16, 0x10204080u);
    const std::vector<uint8_t> jpeg = jpeg_encode(16, 16, 4, 90, source.data());
    EXPECT_EQ(jpeg_decode(jpeg.data(), jpeg.size()), nullptr);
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
