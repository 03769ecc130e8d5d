// Sprites: owning and borrowed buffers, clipping against the destination, and drawing by
// copy, alpha-over and intensity blends.
#include "render/blend.h"
#include "render/sprite.h"

#include "tests/render/random_pixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr uint32_t UNTOUCHED = 0x5a5a5a5a;

struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
    Frame(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, UNTOUCHED) {}
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What a pixel of the frame must hold after drawing a sprite of the given image at (x, y):
// the sprite's pixel through blend where the sprite covers it, the frame's own elsewhere.
template <typename Blend>
void expect_drawn(const Frame& after, const Frame& before, const std::vector<uint32_t>& image,
                  int image_width, int image_height, int x, int y, Blend blend) {
    for (int fy = 0; fy < after.height; ++fy) {
        for (int fx = 0; fx < after.width; ++fx) {
            const int64_t sx = int64_t{fx} - x, sy = int64_t{fy} - y;
            const bool covered = sx >= 0 && sx < image_width && sy >= 0 && sy < image_height;
            const uint32_t expected =
                covered
                    ? blend(image[static_cast<size_t>(sy) * image_width + sx], before.at(fx, fy))
                    : before.at(fx, fy);
            ASSERT_EQ(after.at(fx, fy), expected) << "frame (" << fx << ", " << fy << ")";
        }
    }
}

uint32_t copied(uint32_t source, uint32_t) {
    return source;
}

uint32_t alpha_over(uint32_t source, uint32_t destination) {
    blend_row_scalar(&destination, &source, 1);
    return destination;
}

TEST(Sprite, OwnsACopyWithoutBorrow) {
    std::vector<uint32_t> image = random_pixels(8 * 4, 1);
    const std::vector<uint32_t> original = image;
    Sprite sprite(image.data(), 8, 4, 0);
    EXPECT_NE(sprite.buffer(), image.data());
    EXPECT_EQ(sprite.sprite_width(), 8);
    EXPECT_EQ(sprite.sprite_height(), 4);
    EXPECT_EQ(sprite.sprite_flags(), 0u);
    std::fill(image.begin(), image.end(), 0u); // the caller's buffer no longer matters
    Frame frame(8, 4);
    sprite.draw(frame.pixels.data(), 8, 4, 0, 0);
    EXPECT_EQ(frame.pixels, original);
}

TEST(Sprite, BorrowKeepsTheCallersBuffer) {
    std::vector<uint32_t> image = random_pixels(6 * 5, 2);
    {
        Sprite sprite(image.data(), 6, 5, SPRITE_BORROW);
        EXPECT_EQ(sprite.buffer(), image.data());
        image[0] = 0x01020304; // drawn as it is now
        Frame frame(6, 5);
        sprite.draw(frame.pixels.data(), 6, 5, 0, 0);
        EXPECT_EQ(frame.pixels, image);
        // Loading over a borrowed buffer must not free it either.
        ASSERT_TRUE(sprite.load(image.data(), 3, 2, SPRITE_BORROW | SPRITE_BLEND));
        EXPECT_EQ(sprite.buffer(), image.data());
    } // the sprite goes; the vector still owns (and later frees) its storage
    EXPECT_EQ(image[0], 0x01020304u);
}

TEST(Sprite, LoadingAgainReplacesTheImage) {
    const std::vector<uint32_t> first = random_pixels(16, 3);
    const std::vector<uint32_t> second = random_pixels(6, 4);
    Sprite sprite(first.data(), 4, 4, SPRITE_BLEND);
    // The first copy is freed here; the leak checker of the sanitizer build sees it if not.
    ASSERT_TRUE(sprite.load(second.data(), 3, 2, 0));
    EXPECT_EQ(sprite.sprite_width(), 3);
    EXPECT_EQ(sprite.sprite_height(), 2);
    EXPECT_EQ(sprite.sprite_flags(), 0u);
    Frame frame(3, 2);
    sprite.draw(frame.pixels.data(), 3, 2, 0, 0);
    EXPECT_EQ(frame.pixels, second);
    // And from owned to borrowed: the copy is freed, the new buffer referred to.
    ASSERT_TRUE(sprite.load(first.data(), 4, 4, SPRITE_BORROW));
    EXPECT_EQ(sprite.buffer(), first.data());
}

TEST(Sprite, EmptyAndRefusedImagesDrawNothing) {
    const std::vector<uint32_t> image = random_pixels(4, 5);
    struct Case {
        const uint32_t* pixels;
        int width, height;
        bool loads;
    };
    const Case cases[] = {
        {nullptr, 0, 0, true},  {image.data(), 0, 4, true},   {image.data(), 4, 0, true},
        {nullptr, 2, 2, false}, {image.data(), -1, 4, false}, {image.data(), 4, -1, false},
    };
    for (const Case& c : cases) {
        Sprite sprite(image.data(), 2, 2, SPRITE_BLEND);
        EXPECT_EQ(sprite.load(c.pixels, c.width, c.height, 0), c.loads)
            << c.width << " x " << c.height;
        if (!c.loads) {
            EXPECT_EQ(sprite.buffer(), nullptr);
            EXPECT_EQ(sprite.sprite_width(), 0);
            EXPECT_EQ(sprite.sprite_height(), 0);
            EXPECT_EQ(sprite.sprite_flags(), 0u);
        }
        Frame frame(4, 4);
        sprite.draw(frame.pixels.data(), 4, 4, 0, 0);
        sprite.draw_intensity(frame.pixels.data(), 4, 4, 0, 0, 1.0);
        EXPECT_EQ(frame.pixels, Frame(4, 4).pixels);
    }
}

struct ClipCase {
    int x, y;
    bool draws;
    SpriteClip clip; // every range and the destination start, drawn or not
};

// A 64 x 32 sprite on a 100 x 80 destination. Where nothing is drawn the ranges are still the
// ones the clipping steps give; only ranges too wide for an int become the empty 0..-1.
const ClipCase CLIP_CASES[] = {
    {0, 0, true, {0, 63, 0, 31, 0, 0}},
    {10, 20, true, {0, 63, 0, 31, 10, 20}},
    {-10, 0, true, {10, 63, 0, 31, 0, 0}},
    {0, -5, true, {0, 63, 5, 31, 0, 0}},
    {50, 0, true, {0, 49, 0, 31, 50, 0}},     // past the right edge
    {0, 60, true, {0, 63, 0, 19, 0, 60}},     // past the bottom edge
    {99, 79, true, {0, 0, 0, 0, 99, 79}},     // the last pixel only
    {-63, -31, true, {63, 63, 31, 31, 0, 0}}, // the first pixel only
    {-20, -10, true, {20, 63, 10, 31, 0, 0}}, // both
    {100, 0, false, {0, -1, 0, 31, 100, 0}},  // x = destination width
    {0, 80, false, {0, 63, 0, -1, 0, 80}},    // y = destination height
    {-64, 0, false, {64, 63, 0, 31, 0, 0}},   // x = -width
    {0, -32, false, {0, 63, 32, 31, 0, 0}},   // y = -height
    {150, 100, false, {0, -51, 0, -21, 150, 100}},
    {INT_MAX, INT_MAX, false, {0, 99 - INT_MAX, 0, 79 - INT_MAX, INT_MAX, INT_MAX}},
    {INT_MIN, INT_MIN, false, {0, -1, 0, -1, 0, 0}},
    {INT_MIN, 0, false, {0, -1, 0, -1, 0, 0}},
};

TEST(SpriteClip, Table) {
    const std::vector<uint32_t> image = random_pixels(64 * 32, 6);
    const Sprite sprite(image.data(), 64, 32, 0);
    for (const ClipCase& c : CLIP_CASES) {
        SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
        const SpriteClip got = sprite.clip(100, 80, c.x, c.y);
        const bool draws = got.sx0 <= got.sx1 && got.sy0 <= got.sy1;
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(got.sx0, c.clip.sx0);
        EXPECT_EQ(got.sx1, c.clip.sx1);
        EXPECT_EQ(got.sy0, c.clip.sy0);
        EXPECT_EQ(got.sy1, c.clip.sy1);
        EXPECT_EQ(got.dx, c.clip.dx);
        EXPECT_EQ(got.dy, c.clip.dy);
    }
}

TEST(SpriteDraw, CopiesExactlyTheVisiblePart) {
    const std::vector<uint32_t> image = random_pixels(64 * 32, 7);
    const Sprite sprite(image.data(), 64, 32, 0);
    for (const ClipCase& c : CLIP_CASES) {
        SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
        const Frame before(100, 80);
        Frame after = before;
        sprite.draw(after.pixels.data(), 100, 80, c.x, c.y);
        expect_drawn(after, before, image, 64, 32, c.x, c.y, copied);
    }
}

TEST(SpriteDraw, MinusTenPutsColumnsTenToSixtyThreeAtZeroToFiftyThree) {
    std::vector<uint32_t> image(64 * 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 64; ++x)
            image[y * 64 + x] = static_cast<uint32_t>(x);
    const Sprite sprite(image.data(), 64, 2, 0);
    Frame frame(80, 2);
    sprite.draw(frame.pixels.data(), 80, 2, -10, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x <= 53; ++x)
            EXPECT_EQ(frame.at(x, y), static_cast<uint32_t>(x + 10));
        for (int x = 54; x < 80; ++x)
            EXPECT_EQ(frame.at(x, y), UNTOUCHED);
    }
}

TEST(SpriteDraw, BlendSpritesBlendEveryVisiblePixel) {
    const std::vector<uint32_t> image = random_pixels(37 * 23, 8);
    const Sprite sprite(image.data(), 37, 23, SPRITE_BLEND);
    Frame before(60, 40);
    before.pixels = random_pixels(60 * 40, 9);
    for (auto [x, y] : {std::pair{0, 0}, {-5, 3}, {30, 25}, {-36, -22}}) {
        SCOPED_TRACE(testing::Message() << "at (" << x << ", " << y << ")");
        Frame after = before;
        sprite.draw(after.pixels.data(), 60, 40, x, y);
        expect_drawn(after, before, image, 37, 23, x, y, alpha_over);
        for (double intensity : {0.0, 0.3, 0.6, 1.0}) {
            const uint32_t k4 =
                static_cast<uint32_t>(blend_intensity_byte(intensity)) * 0x01010101u;
            after = before;
            sprite.draw_intensity(after.pixels.data(), 60, 40, x, y, intensity);
            expect_drawn(after, before, image, 37, 23, x, y,
                         [k4](uint32_t source, uint32_t destination) {
                             blend_row_intensity_scalar(&destination, &source, 1, k4);
                             return destination;
                         });
        }
    }
}

TEST(SpriteDraw, PlainSpritesCopyAndIgnoreIntensity) {
    const std::vector<uint32_t> image = random_pixels(5 * 5, 10);
    const Sprite sprite(image.data(), 5, 5, 0);
    Frame before(8, 8);
    before.pixels = random_pixels(64, 11);
    Frame after = before;
    sprite.draw_intensity(after.pixels.data(), 8, 8, 1, 1, 1.0);
    EXPECT_EQ(after.pixels, before.pixels);
    sprite.draw(after.pixels.data(), 8, 8, 1, 1);
    expect_drawn(after, before, image, 5, 5, 1, 1, copied);
}

TEST(SpriteDraw, FullStrengthAlphaOverDiffersFromIntensityOne) {
    // The alpha-over blend at full strength and the intensity blend at 1.0 are not the same
    // arithmetic: for a source byte of 1 under an opaque alpha they disagree.
    const uint32_t image[1] = {0xff010101};
    const Sprite sprite(image, 1, 1, SPRITE_BLEND);
    uint32_t over = 0xff808080, intensity = 0xff808080;
    sprite.draw(&over, 1, 1, 0, 0);
    sprite.draw_intensity(&intensity, 1, 1, 0, 0, 1.0);
    EXPECT_EQ(over, 0xff010101u);
    EXPECT_EQ(intensity, 0xff000000u);
}

} // namespace
