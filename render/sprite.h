// Sprites: blocks of 32-bit pixels that the viewer draws itself into a locked pixel buffer,
// by copy, alpha-over blend or intensity blend, clipped to the buffer.
#pragma once

#include <cstdint>

constexpr uint32_t SPRITE_BLEND = 1;  // draw by blending
constexpr uint32_t SPRITE_BORROW = 2; // refer to the caller's buffer instead of copying it

struct SpriteClip {
    int sx0, sx1; // inclusive source columns
    int sy0, sy1; // inclusive source rows
    int dx, dy;   // destination of (sx0, sy0)
};

class Sprite {
public:
    Sprite(const uint32_t* pixels, int width, int height, uint32_t flags);
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Replaces the image; frees the buffer the sprite owned. Returns true, or false for a
    // negative size, null pixels or a copy that cannot be allocated (the sprite is then empty).
    bool load(const uint32_t* pixels, int width, int height, uint32_t flags);
    // Draws with the top-left corner at (x, y) of a buffer whose rows are destination_width
    // pixels apart: blend_row with SPRITE_BLEND, copy_row without.
    void draw(uint32_t* destination, int destination_width, int destination_height, int x,
              int y) const;
    // Draws through blend_row_intensity at intensity 0.0-1.0 (clamped); nothing without
    // SPRITE_BLEND.
    void draw_intensity(uint32_t* destination, int destination_width, int destination_height, int x,
                        int y, double intensity) const;
    // The part that lies inside the destination; sx1 < sx0 or sy1 < sy0 when none does.
    SpriteClip clip(int destination_width, int destination_height, int x, int y) const;

    const uint32_t* buffer() const { return pixels; }
    int sprite_width() const { return width; }
    int sprite_height() const { return height; }
    uint32_t sprite_flags() const { return flags; }

private:
    // Frees an owned buffer and leaves the sprite empty.
    void release();
    template <typename RowRoutine>
    void draw_rows(uint32_t* destination, int destination_width, int destination_height, int x,
                   int y, RowRoutine row) const;

    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    uint32_t flags = 0;
};
