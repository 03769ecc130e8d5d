/*
 * Turns a Targa file held in memory into a top-down RawImage; the length is checked against the
 * header's dimensions first, so the row loop copies without further bounds tests.
 */
#include "resources/targa.h"

#include "resources/pixel_rows.h"

#include <cstring>

static constexpr size_t TARGA_HEADER_SIZE = 18;

static uint32_t read_u16(const uint8_t* p) {
    // Low byte first: 0x20 0x03 reads as 800.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

std::unique_ptr<RawImage> targa_decode(const uint8_t* bytes, size_t length) {
    if (!bytes || length < TARGA_HEADER_SIZE)
        return nullptr;
    const uint32_t width = read_u16(bytes + 12);
    const uint32_t height = read_u16(bytes + 14);
    const uint32_t depth = bytes[16];
    if (depth != 24 && depth != 32)
        return nullptr;
    const size_t row_bytes = static_cast<size_t>(width) * (depth / 8);
    // The header check above keeps the subtraction from wrapping. The product needs 64 bits, since
    // 65535 x 4 x 65535 does not fit in 32. Bytes left over after the rows are accepted.
    if (length - TARGA_HEADER_SIZE < static_cast<uint64_t>(row_bytes) * height)
        return nullptr;
    std::unique_ptr<RawImage> image =
        RawImage::create(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!image)
        return nullptr;
    // The file stores the bottom row first; output rows run top to bottom.
    const uint8_t* rows = bytes + TARGA_HEADER_SIZE;
    uint32_t* out = image->pixels;
    for (uint32_t y = 0; y < height; ++y, out += width) {
        const uint8_t* in = rows + static_cast<size_t>(height - 1 - y) * row_bytes;
        if (depth == 32)
            std::memcpy(out, in, row_bytes);
        else
            pixel_row_from_bgr(out, in, width);
    }
    return image;
}
