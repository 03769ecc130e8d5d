// The row widening of both decoders: the vector version equals the plain one at every width,
// ragged ends included, and neither reads past the row nor writes past its words.
#include "resources/pixel_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Widen = void (*)(uint32_t*, const uint8_t*, uint32_t);

struct Pair {
    const char* name;
    Widen fast;
    Widen plain;
};

const Pair pairs[] = {{"bgr", pixel_row_from_bgr, pixel_row_from_bgr_plain},
                      {"rgb", pixel_row_from_rgb, pixel_row_from_rgb_plain}};

// Each row is exactly width x 3 bytes of its own, so the sanitizer build catches any read
// beyond it; the output has one guard word more than the row.
TEST(PixelRows, FastEqualsPlainAtEveryWidth) {
    uint32_t seed = 1;
    for (const Pair& pair : pairs) {
        for (uint32_t width = 0; width <= 80; ++width) {
            std::vector<uint8_t> row(width * 3);
            for (uint8_t& byte : row) {
                seed = seed * 1664525u + 1013904223u;
                byte = static_cast<uint8_t>(seed >> 24);
            }
            std::vector<uint32_t> fast(width + 1, 0xDEADBEEF), plain(width + 1, 0xDEADBEEF);
            pair.fast(fast.data(), row.data(), width);
            pair.plain(plain.data(), row.data(), width);
            ASSERT_EQ(fast, plain) << pair.name << ", width " << width;
            ASSERT_EQ(plain[width], 0xDEADBEEF) << pair.name << ", width " << width;
        }
    }
}

TEST(PixelRows, PlainVersionsPlaceTheBytes) {
    const uint8_t row[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    uint32_t words[2];
    pixel_row_from_bgr_plain(words, row, 2);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words);
    const std::vector<uint8_t> kept(bytes, bytes + 8);
    EXPECT_EQ(kept, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0}));
    pixel_row_from_rgb_plain(words, row, 2);
    EXPECT_EQ(words[0], 0x00112233u);
    EXPECT_EQ(words[1], 0x00445566u);
}

} // namespace
