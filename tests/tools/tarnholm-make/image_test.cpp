// Photographs read by the report tool: every EXIF orientation turns the picture upright, a
// damaged or cut EXIF block leaves it as stored, and a large JPEG is decoded at a fraction of
// its size that still covers its fit.
#include "tests/tools/tarnholm-make/report_folder.h"
#include "tools/tarnholm-make/make_exif.h"
#include "tools/tarnholm-make/make_image.h"

#include <gtest/gtest.h>

namespace {

enum Corner { TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT };

// Which quarter of the upright picture holds the red that the stored picture has top left.
Corner red_corner(const Image8& image) {
    auto red = [&](int x, int y) {
        const uint8_t* p = &image.px[(static_cast<size_t>(y) * image.width + x) * 3];
        return p[0] > 150 && p[2] < 100;
    };
    const int l = image.width / 4, r = image.width * 3 / 4;
    const int t = image.height / 4, b = image.height * 3 / 4;
    return red(l, t) ? TOP_LEFT : red(r, t) ? TOP_RIGHT : red(r, b) ? BOTTOM_RIGHT : BOTTOM_LEFT;
}

TEST(MakeImage, EveryExifOrientationTurnsThePictureUpright) {
    const Corner expected[8] = {TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT,
                                TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::vector<uint8_t> jpeg = with_orientation(marked_jpeg(64, 40), orientation);
        EXPECT_EQ(exif_orientation(jpeg.data(), jpeg.size()), orientation);
        Image8 image;
        std::string why;
        ASSERT_TRUE(image_decode(jpeg, 1000, 1000, &image, &why)) << why;
        const bool sideways = orientation >= 5;
        EXPECT_EQ(image.width, sideways ? 40 : 64);
        EXPECT_EQ(image.height, sideways ? 64 : 40);
        EXPECT_EQ(red_corner(image), expected[orientation - 1]);
    }
}

TEST(MakeImage, DamagedExifBlocksLeaveThePictureAsStored) {
    const std::vector<uint8_t> turned = with_orientation(marked_jpeg(16, 16), 6);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"no EXIF block", marked_jpeg(16, 16)},
        {"an orientation of 9", with_orientation(marked_jpeg(16, 16), 9)},
        {"cut inside the EXIF block", {turned.begin(), turned.begin() + 30}},
        {"a segment longer than the file", {turned.begin(), turned.begin() + 12}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
        {"nothing", {}},
    };
    std::vector<uint8_t> big_endian = turned;
    big_endian[10] = 'M'; // byte order mark says big-endian: the tag no longer reads 0x0112
    big_endian[11] = 'M';
    cases.push_back({"a byte order that does not match", big_endian});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exif_orientation(c.bytes.data(), c.bytes.size()), 1);
    }
}

TEST(MakeImage, InkJpegsBecomeTheColoursTheirInksMake) {
    // Full cyan and half magenta, no yellow or black: red 0, green about 128, blue 255.
    const std::vector<uint32_t> ink(16 * 16, 0xff800000u);
    const JpegInk inks[] = {{false, true}, {false, false}, {true, true}};
    for (const JpegInk& how : inks) {
        SCOPED_TRACE(std::string(how.ycck ? "YCCK" : "CMYK") +
                     (how.adobe_marker ? " under an Adobe marker" : " unmarked"));
        Image8 image;
        std::string why;
        ASSERT_TRUE(
            image_decode(jpeg_encode_ink(16, 16, 95, how, ink.data()), 100, 100, &image, &why))
            << why;
        ASSERT_EQ(image.channels, 3);
        EXPECT_NEAR(image.px[0], 0, 8);
        EXPECT_NEAR(image.px[1], 127, 8);
        EXPECT_NEAR(image.px[2], 255, 8);
    }
}

TEST(MakeImage, LargeJpegsAreDecodedSmallerButNeverBelowTheirFit) {
    const std::vector<uint8_t> jpeg = marked_jpeg(3200, 1800);
    Image8 image;
    std::string why;
    ASSERT_TRUE(image_decode(jpeg, 800, 450, &image, &why)) << why;
    EXPECT_LT(image.width, 3200);
    EXPECT_GE(image.width, 800);
    EXPECT_GE(image.height, 450);
    ASSERT_TRUE(image_decode(jpeg, 212, 200, &image, &why)) << why;
    EXPECT_GE(image.width, 212);
    EXPECT_LE(image.width, 800);
}

// What a picture takes is read from its header: a progressive JPEG keeps the coefficients of
// the whole picture, a baseline one only the rows it decodes into; a PNG its inflated rows and
// picture. The check of a kept JPEG decodes it at an eighth of its size.
TEST(MakeImage, TheHeaderSaysWhatDecodingTakes) {
    const std::vector<uint32_t> pixels = marked_pixels(1600, 1200, false);
    JpegCoding progressive;
    progressive.progressive = true;
    ImageProbe baseline_probe, progressive_probe, png_probe;
    std::string why;
    ASSERT_TRUE(
        image_probe(jpeg_encode(1600, 1200, 3, 90, pixels.data()), 800, 450, &baseline_probe, &why))
        << why;
    ASSERT_TRUE(image_probe(jpeg_encode_as(1600, 1200, 3, progressive, pixels.data()), 800, 450,
                            &progressive_probe, &why))
        << why;
    EXPECT_EQ(baseline_probe.width, 1600);
    EXPECT_EQ(baseline_probe.height, 1200);
    // 4:2:0: a block of 64 coefficients of 2 bytes for every 8 x 8 luma and 16 x 16 chroma.
    const uint64_t coefficients = (200 * 150 + 2 * 100 * 75) * 128;
    EXPECT_GE(progressive_probe.memory, baseline_probe.memory + coefficients);
    EXPECT_LT(baseline_probe.memory, uint64_t{16} << 20);
    ASSERT_TRUE(image_probe(png_header_saying(4000, 3000, 8, 2), 800, 450, &png_probe, &why))
        << why;
    EXPECT_GE(png_probe.memory, uint64_t{4000} * 3000 * 3 * 2); // the rows and the picture

    Image8 checked;
    ASSERT_TRUE(image_decode(jpeg_encode(1600, 1200, 3, 90, pixels.data()), 1, 1, &checked, &why));
    EXPECT_EQ(checked.width, 200);
    EXPECT_EQ(checked.height, 150);
}

} // namespace
