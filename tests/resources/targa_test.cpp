// The Targa decoder on bytes in memory: row order, byte order, depths, empty pictures and
// every length short of the pixel data; and the image record it builds.
#include "resources/targa.h"
#include "tools/imagefile/image_write.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds the 18 header bytes only, and callers append the pixel bytes. Bytes not set here stay
// zero. Width and height are split low byte first, so 3 becomes 03 00 and 65535 becomes FF FF.
// Both must fit in 16 bits and depth in 8, since the casts drop higher bits.
std::vector<uint8_t> targa_header(int width, int height, int depth) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = static_cast<uint8_t>(width & 0xFF);
    bytes[13] = static_cast<uint8_t>(width >> 8);
    bytes[14] = static_cast<uint8_t>(height & 0xFF);
    bytes[15] = static_cast<uint8_t>(height >> 8);
    bytes[16] = static_cast<uint8_t>(depth);
    return bytes;
}

// Flattens the pixels in memory order, four bytes each, so a test can compare single bytes rather
// than 32-bit values. The cast comes first so that the product is computed in size_t.
std::vector<uint8_t> pixel_bytes(const RawImage& image) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(image.pixels);
    return std::vector<uint8_t>(p, p + static_cast<size_t>(image.width) * image.height * 4);
}

} // namespace

TEST(TargaDecode, TwentyFourBitRowsComeTopFirstWithBytesInOrder) {
    std::vector<uint8_t> file = targa_header(2, 2, 24);
    // Stored bottom row first: P0 P1, then the top row P2 P3.
    const uint8_t stored[] = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13,  // P0 P1
                              0x21, 0x22, 0x23, 0x31, 0x32, 0x33}; // P2 P3
    file.insert(file.end(), std::begin(stored), std::end(stored));
    auto image = targa_decode(file.data(), file.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    // The rows swap places, and each three-byte pixel gains a fourth byte of 0, not 0xFF.
    const std::vector<uint8_t> expected = {0x21, 0x22, 0x23, 0, 0x31, 0x32, 0x33, 0,
                                           0x01, 0x02, 0x03, 0, 0x11, 0x12, 0x13, 0};
    EXPECT_EQ(pixel_bytes(*image), expected);
}

TEST(TargaDecode, ThirtyTwoBitKeepsAlpha) {
    std::vector<uint8_t> file = targa_header(1, 1, 32);
    file.insert(file.end(), {0x10, 0x20, 0x30, 0x80});
    auto image = targa_decode(file.data(), file.size());
    ASSERT_NE(image, nullptr);
    // The first stored byte ends up lowest and the alpha, stored last, highest.
    EXPECT_EQ(image->pixels[0], 0x80302010u);
}

TEST(TargaDecode, MatchesTheWriterAtBothDepths) {
    // At 24 bits a row of 7 takes 21 bytes, not a multiple of four, so padding assumed on one side
    // only would shift later rows.
    const int width = 7, height = 5;
    std::vector<uint32_t> source(width * height);
    // No byte carries into the next: the last pixel, i = 34, is 0xAA224466. All values differ, so
    // a misplaced pixel shows.
    for (int i = 0; i < width * height; ++i)
        source[i] =
            0x01000000u * static_cast<uint32_t>(i * 5) + 0x00010203u * static_cast<uint32_t>(i);
    for (int depth : {24, 32}) {
        const std::vector<uint8_t> file = tga_encode(width, height, depth, source.data());
        auto image = targa_decode(file.data(), file.size());
        ASSERT_NE(image, nullptr) << depth;
        const uint32_t alpha_mask = depth == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        for (int i = 0; i < width * height; ++i)
            ASSERT_EQ(image->pixels[i], source[i] & alpha_mask) << depth << "-bit pixel " << i;
    }
}

TEST(TargaDecode, OtherDepthsGiveNull) {
    // Dividing by 8 would turn 25 and 31 into 3 bytes and 33 into 4, so the decoder has to compare
    // the exact depth.
    for (int depth : {0, 8, 15, 16, 25, 31, 33, 255}) {
        std::vector<uint8_t> file = targa_header(2, 2, depth);
        file.resize(file.size() + 2 * 2 * 4, 0x55); // plenty of pixel bytes
        EXPECT_EQ(targa_decode(file.data(), file.size()), nullptr) << depth;
    }
}

TEST(TargaDecode, ZeroWidthOrHeightGivesAnEmptyImage) {
    // With no pixels, the 18 header bytes are a complete file. The result is an image that keeps
    // both dimensions, not null.
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        const std::vector<uint8_t> file = targa_header(width, height, 24);
        auto image = targa_decode(file.data(), file.size());
        ASSERT_NE(image, nullptr) << width << " x " << height;
        EXPECT_EQ(image->width, width);
        EXPECT_EQ(image->height, height);
    }
}

// Every length short of header plus pixels gives null; the exact length decodes.
TEST(TargaDecode, EveryShortLengthGivesNull) {
    for (int depth : {24, 32}) {
        std::vector<uint8_t> file = targa_header(3, 2, depth);
        // Evaluated left to right: 18 + 144 / 8 = 36 bytes at 24 bits, 18 + 192 / 8 = 42 at 32.
        file.resize(18 + 3 * 2 * depth / 8, 0x40);
        for (size_t length = 0; length < file.size(); ++length) {
            // A copy of exactly this length, so a read past it is caught by the sanitizer.
            std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(length));
            EXPECT_EQ(targa_decode(cut.data(), cut.size()), nullptr) << depth << ", " << length;
        }
        EXPECT_NE(targa_decode(file.data(), file.size()), nullptr) << depth;
    }
}

TEST(TargaDecode, HugeHeaderOnAShortFileGivesNull) {
    // The pixels would need 17179344900 bytes. Wrapped to a signed 32-bit int that is -524284,
    // which would pass a naive length check.
    const std::vector<uint8_t> file = targa_header(65535, 65535, 32);
    EXPECT_EQ(targa_decode(file.data(), file.size()), nullptr);
    EXPECT_EQ(targa_decode(nullptr, 0), nullptr);
}

TEST(RawImage, CreateChecksSizes) {
    // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32 bits and would pass for an empty
    // picture.
    struct Case {
        int32_t width, height;
        bool made;
    } cases[] = {
        {3, 2, true},        {0, 7, true},          {7, 0, true},
        {-1, 4, false},      {4, -1, false},        {8192, 8192, true}, // exactly 256 MiB
        {8193, 8192, false}, {65536, 65536, false}, {INT32_MAX, INT32_MAX, false},
    };
    for (const Case& c : cases) {
        auto image = RawImage::create(c.width, c.height);
        EXPECT_EQ(image != nullptr, c.made) << c.width << " x " << c.height;
        if (image) {
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
            // Holds for the empty sizes too: 0 x 7 still has a pixel pointer.
            EXPECT_NE(image->pixels, nullptr);
        }
    }
}
