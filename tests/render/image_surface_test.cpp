// Decoded images made drawable: surfaces hold the decoded pixels unchanged, sprites own a
// copy that outlives the decoded image.
#include "render/image_surface.h"

#include "pak/pak.h"
#include "render/blend.h"
#include "resources/resource_loader.h"
#include "tests/support/test_support.h"
#include "tools/imagefile/image_write.h"

#include "tests/render/random_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Loose image files in a scratch folder that the resource loader reads (no archive).
class ImageSurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        use_headless_sdl();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the pak set up.
        ASSERT_TRUE(pak_init(nullptr, (folder.path() + "/").c_str()));
    }
    void TearDown() override { pak_shutdown(); }
    void write_targa(const std::string& name, int width, int height, int depth,
                     const std::vector<uint32_t>& pixels) {
        write_file(folder.file(name), tga_encode(width, height, depth, pixels.data()));
    }
    TempDir folder;
};

TEST(FormatRgb32, IsTheViewersPixelLayout) {
    const PixelFormat& format = format_rgb32();
    EXPECT_EQ(format.bits(), 32);
    EXPECT_EQ(format.red(), 0x00ff0000u);
    EXPECT_EQ(format.green(), 0x0000ff00u);
    EXPECT_EQ(format.blue(), 0x000000ffu);
    // No alpha mask is declared, although the pixel words do carry a top byte, which the next test
    // expects to survive.
    EXPECT_EQ(format.alpha(), 0u);
}

TEST_F(ImageSurfaceTest, SurfaceHoldsTheDecodedPixelsTopByteIncluded) {
    const std::vector<uint32_t> pixels = random_pixels(800 * 450, 1);
    write_targa("page.tga", 800, 450, 32, pixels);
    const std::unique_ptr<RawImage> decoded = load_image("page.tga");
    ASSERT_NE(decoded, nullptr);
    // Settles first that encoding and decoding give back the source pixels, so a later mismatch
    // points at the surface.
    ASSERT_EQ(std::memcmp(decoded->pixels, pixels.data(), pixels.size() * 4), 0);

    std::unique_ptr<PixelSurface> surface = load_surface("page.tga");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width(), 800);
    EXPECT_EQ(surface->height(), 450);
    EXPECT_EQ(surface->format(), format_rgb32());
    EXPECT_FALSE(surface->locked());
    const void* locked = surface->lock();
    // One comparison spans the whole image, which also requires the rows to lie end to end without
    // padding.
    EXPECT_EQ(std::memcmp(locked, decoded->pixels, pixels.size() * 4), 0);
    surface->unlock();
}

TEST_F(ImageSurfaceTest, SurfaceOfATwentyFourBitImageMatchesItsDecoding) {
    const std::vector<uint32_t> pixels = random_pixels(31 * 7, 2);
    write_targa("odd.tga", 31, 7, 24, pixels);
    // The reference is the decoded image, not the random source, because 24 bits per pixel cannot
    // hold the source's top byte.
    const std::unique_ptr<RawImage> decoded = load_image("odd.tga");
    ASSERT_NE(decoded, nullptr);
    std::unique_ptr<PixelSurface> surface = load_surface("odd.tga");
    ASSERT_NE(surface, nullptr);
    // The sizes are asserted because the comparison below reads 31 * 7 * 4 = 868 bytes and would
    // run past a smaller surface.
    ASSERT_EQ(surface->width(), 31);
    ASSERT_EQ(surface->height(), 7);
    EXPECT_EQ(std::memcmp(surface->lock(), decoded->pixels, 31 * 7 * 4), 0);
    surface->unlock();
}

TEST_F(ImageSurfaceTest, MissingOrUndecodableImagesGiveNull) {
    write_file(folder.file("broken.tga"), std::string("not a picture"));
    write_file(folder.file("notes.txt"), std::string("hello"));
    // Three ways to fail: no such file, an image name with unusable content, and a file that is no
    // image at all.
    for (const char* name : {"absent.tga", "broken.tga", "notes.txt"}) {
        EXPECT_EQ(load_surface(name), nullptr) << name;
        EXPECT_EQ(load_sprite(name), nullptr) << name;
    }
}

TEST_F(ImageSurfaceTest, SpriteOwnsItsPixelsAndBlends) {
    const std::vector<uint32_t> pixels = random_pixels(20 * 10, 3);
    write_targa("flare.tga", 20, 10, 32, pixels);
    std::unique_ptr<Sprite> sprite = load_sprite("flare.tga");
    ASSERT_NE(sprite, nullptr);
    // Exact equality also rules out SPRITE_BORROW, which would leave the sprite pointing at pixels
    // owned by the decoded image.
    EXPECT_EQ(sprite->sprite_flags(), SPRITE_BLEND);
    EXPECT_EQ(sprite->sprite_width(), 20);
    EXPECT_EQ(sprite->sprite_height(), 10);
    ASSERT_NE(sprite->buffer(), nullptr);
    // The decoded image is gone; drawing uses the sprite's own copy.
    std::vector<uint32_t> frame = random_pixels(20 * 10, 4);
    std::vector<uint32_t> expected = frame;
    // Sprite and frame are both 20 wide and the draw is at (0, 0), so nothing is clipped and the
    // 200 pixels can be blended as one long row.
    blend_row_scalar(expected.data(), pixels.data(), 20 * 10);
    sprite->draw(frame.data(), 20, 10, 0, 0);
    EXPECT_EQ(frame, expected);
}

} // namespace
