// Sprites: loading (borrowed or copied pixels), clipping against the destination, and
// drawing row by row through the row routines.
#include "render/sprite.h"

#include "render/blend.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

// The result of load is dropped here, so a refused image shows only as an empty sprite, whose
// draws do nothing. The members' default initialisers matter: load releases first, and must find a
// null pointer.
Sprite::Sprite(const uint32_t* pixels, int width, int height, uint32_t flags) {
    load(pixels, width, height, flags);
}

Sprite::~Sprite() {
    release();
}

void Sprite::release() {
    // The flags decide ownership, so they are tested before being cleared below; a borrowed buffer
    // stays with its caller.
    if (!(flags & SPRITE_BORROW))
        delete[] pixels;
    pixels = nullptr;
    width = height = pitch = origin_x = origin_y = 0;
    flags = 0;
}

bool Sprite::load(const uint32_t* source, int new_width, int new_height, uint32_t new_flags) {
    // The old buffer goes before the new one is read, so source must not point into pixels this
    // sprite owns.
    release();
    if (new_width < 0 || new_height < 0)
        return false;
    // Widened before multiplying, so the product of two large ints does not overflow int.
    const size_t count = static_cast<size_t>(new_width) * static_cast<size_t>(new_height);
    if (count > 0 && !source)
        return false;
    // A borrowed buffer must outlive the sprite or its next load.
    if (new_flags & SPRITE_BORROW) {
        pixels = const_cast<uint32_t*>(source); // never written through, never freed
    } else if (count > 0) {
        pixels = new (std::nothrow) uint32_t[count];
        if (!pixels)
            return false;
        std::memcpy(pixels, source, count * sizeof(uint32_t));
    }
    // Set only once the pixels are in place; the failure returns above leave the empty state from
    // release.
    width = new_width;
    height = new_height;
    pitch = new_width;
    origin_x = origin_y = 0;
    flags = new_flags;
    return true;
}

SpriteClip Sprite::clip(int destination_width, int destination_height, int x, int y) const {
    // Wide arithmetic: positions far outside the destination must not overflow.
    int64_t sx0 = 0, sy0 = 0, sx1 = int64_t{width} - 1, sy1 = int64_t{height} - 1;
    int64_t dx = x, dy = y;
    // Columns left of the destination are skipped in the source instead: x = -30 gives sx0 = 30
    // and dx = 0.
    if (dx < 0) {
        sx0 = -dx;
        dx = 0;
    }
    if (dy < 0) {
        sy0 = -dy;
        dy = 0;
    }
    // Width 100 at x = 750 on 800 columns: 750 + 100 > 800, so sx1 = 800 - 750 + 0 - 1 = 49,
    // leaving 50 columns. At x = 900 sx1 becomes -101, an empty range.
    if (dx + (sx1 - sx0 + 1) > destination_width)
        sx1 = destination_width - dx + sx0 - 1;
    if (dy + (sy1 - sy0 + 1) > destination_height)
        sy1 = destination_height - dy + sy0 - 1;
    // A range that does not fit an int lies wholly outside the destination: say so with an
    // empty range rather than a wrapped one.
    for (int64_t value : {sx0, sx1, sy0, sy1})
        if (value < INT32_MIN || value > INT32_MAX)
            return SpriteClip{0, -1, 0, -1, static_cast<int>(dx), static_cast<int>(dy)};
    return SpriteClip{static_cast<int>(sx0), static_cast<int>(sx1), static_cast<int>(sy0),
                      static_cast<int>(sy1), static_cast<int>(dx),  static_cast<int>(dy)};
}

template <typename RowRoutine>
void Sprite::draw_rows(uint32_t* destination, int destination_width, int destination_height, int x,
                       int y, RowRoutine row) const {
    if (!pixels || !destination)
        return;
    const SpriteClip c = clip(destination_width, destination_height, x, y);
    // Must precede the pointer arithmetic: an empty range would give a count of zero or less and
    // rows outside the buffers.
    if (c.sx1 < c.sx0 || c.sy1 < c.sy0)
        return;
    const int count = c.sx1 - c.sx0 + 1;
    // Strides are ptrdiff_t so that row offsets are computed in pointer width.
    const ptrdiff_t source_stride = pitch;
    const ptrdiff_t destination_stride = destination_width;
    const uint32_t* source_row = pixels + (origin_y + c.sy0) * source_stride + origin_x + c.sx0;
    uint32_t* destination_row = destination + c.dy * destination_stride + c.dx;
    for (int sy = c.sy0; sy <= c.sy1; ++sy) {
        row(destination_row, source_row, count);
        source_row += source_stride;
        destination_row += destination_stride;
    }
}

void Sprite::draw(uint32_t* destination, int destination_width, int destination_height, int x,
                  int y) const {
    if (flags & SPRITE_BLEND)
        draw_rows(destination, destination_width, destination_height, x, y, blend_row);
    else
        draw_rows(destination, destination_width, destination_height, x, y, copy_row);
}

void Sprite::draw_intensity(uint32_t* destination, int destination_width, int destination_height,
                            int x, int y, double intensity) const {
    if (!(flags & SPRITE_BLEND))
        return;
    // Repeats the intensity in all four bytes of the word: 0x80 becomes 0x80808080.
    const uint32_t k4 = static_cast<uint32_t>(blend_intensity_byte(intensity)) * 0x01010101u;
    draw_rows(
        destination, destination_width, destination_height, x, y,
        [k4](uint32_t* d, const uint32_t* s, int count) { blend_row_intensity(d, s, count, k4); });
}
