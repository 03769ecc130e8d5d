// e2e_expect's own rules against the viewer's: the gallery picture's rectangle for the rule's
// edge cases and every sample picture, and the flare blend for a spread of pixels and
// intensities. The end-to-end checks are only independent while these agree.
#include "tests/e2e/expect_rules.h"

#include "pak/pak.h"
#include "render/blend.h"
#include "render/sprite.h"
#include "resources/resource_loader.h"
#include "sections/gallery.h"
#include "tests/render/random_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct RectCase {
    int w, h;
    int left, top, right, bottom;
};

void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.w << " x " << c.h;
}

void expect_rect(const ScreenRect& rect, const RectCase& c, const char* whose) {
    EXPECT_EQ(rect.left, c.left) << whose;
    EXPECT_EQ(rect.top, c.top) << whose;
    EXPECT_EQ(rect.right, c.right) << whose;
    EXPECT_EQ(rect.bottom, c.bottom) << whose;
}

class PictureRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, OwnRuleAndViewerGiveTheRectangle) {
    const RectCase& c = GetParam();
    expect_rect(rule_picture_rect(c.w, c.h), c, "e2e_expect");
    expect_rect(gallery_destination(c.w, c.h), c, "viewer");
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PictureRectTest,
    ::testing::Values(RectCase{800, 300, 0, 75, 800, 375},    // full width, centred
                      RectCase{800, 301, 0, 75, 800, 375},    // an odd height loses a row
                      RectCase{800, 450, 0, 0, 800, 450},     // the band exactly
                      RectCase{800, 600, 0, -75, 800, 525},   // taller than the band
                      RectCase{800, 1, 0, 225, 800, 225},     // one row: an empty rectangle
                      RectCase{600, 450, 100, 0, 700, 450},   // full height, centred
                      RectCase{601, 450, 100, 0, 700, 450},   // an odd width loses a column
                      RectCase{1000, 450, -100, 0, 900, 450}, // wider than the band
                      RectCase{640, 480, 0, 0, 800, 450},     // any other size: the whole band
                      RectCase{450, 800, 0, 0, 800, 450},     // the sizes swapped are neither
                      RectCase{799, 449, 0, 0, 800, 450}));   // one short of both

TEST(PictureRect, EverySamplePictureLandsWhereTheViewerPutsIt) {
    ASSERT_TRUE(std::filesystem::exists(TARNHOLM_SAMPLE_REPORT));
    ASSERT_TRUE(pak_init(TARNHOLM_SAMPLE_REPORT, "/dev/null/"));
    for (int n = 1; n <= GALLERY_SIZE; ++n) {
        const std::string name = std::to_string(n) + ".jpg";
        const std::unique_ptr<RawImage> image = load_image(name.c_str());
        ASSERT_NE(image, nullptr) << name;
        const ScreenRect own = rule_picture_rect(image->width, image->height);
        const ScreenRect viewer = gallery_destination(image->width, image->height);
        expect_rect(
            own,
            {image->width, image->height, viewer.left, viewer.top, viewer.right, viewer.bottom},
            name.c_str());
    }
    pak_shutdown();
}

uint32_t pixel(uint32_t blue, uint32_t green, uint32_t red, uint32_t alpha) {
    return blue | green << 8 | red << 16 | alpha << 24;
}

// The worked examples of the intensity blend, to the bit.
TEST(FlareBlend, WorkedExamples) {
    const uint32_t flare = pixel(50, 100, 200, 128), under = pixel(10, 20, 30, 255);
    EXPECT_EQ(rule_flare_blend(flare, under, 128), pixel(32, 65, 122, 255));
    EXPECT_EQ(rule_flare_blend(flare, under, 255), pixel(54, 109, 214, 255));
    EXPECT_EQ(rule_flare_blend(flare, under, 0), pixel(10, 20, 30, 255));
}

// Pixels that reach the blend's corners: bytes 0, 1, 254 and 255 in every lane, alpha
// included, and random words between.
std::vector<uint32_t> spread_of_pixels(uint32_t seed) {
    std::vector<uint32_t> pixels;
    for (uint32_t a : {0u, 1u, 128u, 254u, 255u})
        for (uint32_t v : {0u, 1u, 77u, 254u, 255u})
            pixels.push_back(pixel(v, 255 - v, v / 2, a));
    const std::vector<uint32_t> random = random_pixels(256, seed);
    pixels.insert(pixels.end(), random.begin(), random.end());
    return pixels;
}

// Every intensity byte over a row of flare pixels and a row of frame pixels: the viewer's
// row routine (whichever vector version this processor runs) against the rule pixel by pixel.
TEST(FlareBlend, EveryIntensityMatchesTheViewersRowRoutine) {
    const std::vector<uint32_t> flare = spread_of_pixels(1);
    const std::vector<uint32_t> under = spread_of_pixels(2);
    const int count = static_cast<int>(flare.size());
    for (int k = 0; k < 256; ++k) {
        std::vector<uint32_t> viewer = under;
        blend_row_intensity(viewer.data(), flare.data(), count, 0x01010101u * k);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(rule_flare_blend(flare[i], under[i], k), viewer[i])
                << "k " << k << ", flare " << std::hex << flare[i] << " over " << under[i];
    }
}

// The viewer draws its flares through Sprite::draw_intensity at a fraction; e2e_expect tries
// the intensity bytes, so the byte k and the fraction k / 255 must blend alike.
TEST(FlareBlend, IntensityByteMatchesTheSpriteAtThatFraction) {
    const std::vector<uint32_t> flare = spread_of_pixels(3);
    const std::vector<uint32_t> under = spread_of_pixels(4);
    const int count = static_cast<int>(flare.size());
    const Sprite sprite(flare.data(), count, 1, SPRITE_BLEND);
    for (int k : {0, 1, 76, 77, 127, 128, 152, 153, 154, 254, 255}) {
        std::vector<uint32_t> viewer = under;
        sprite.draw_intensity(viewer.data(), count, 1, 0, 0, k / 255.0);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(rule_flare_blend(flare[i], under[i], k), viewer[i]) << "k " << k;
    }
}

} // namespace
