// Drawing: floating-point RGB pictures, coverage masks, anti-aliased shapes, glows, value
// noise and a seeded random source. Everything is deterministic: the same calls give the same
// pixels on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb mix(Rgb a, Rgb b, float t) {
    return a + (b - a) * t;
}
// 0xRRGGBB as a colour with channels 0-1.
Rgb rgb_hex(uint32_t hex);

// Channels 0-1 nominally; values above 1 saturate only when converted to pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> px;
    Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Coverage 0-1 per pixel, for text and shapes that get a shadow or a glow.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> a;
    float& at(int x, int y) { return a[static_cast<size_t>(y) * width + x]; }
    float at(int x, int y) const { return a[static_cast<size_t>(y) * width + x]; }
};

struct GradientStop {
    float at; // 0 top, 1 bottom
    Rgb colour;
};

Picture pic_make(int width, int height, Rgb fill);
Mask mask_make(int width, int height);

// Fills every row with the colour the stops give at its height.
void pic_vertical_gradient(Picture& pic, const std::vector<GradientStop>& stops);
// Colour of the stops at t (0-1), linear between neighbours.
Rgb gradient_at(const std::vector<GradientStop>& stops, float t);

// Mixes colour into the pixel by alpha (0-1); outside pixels are ignored.
void pic_blend(Picture& pic, int x, int y, Rgb colour, float alpha);
// Adds colour times k to the pixel; outside pixels are ignored.
void pic_add(Picture& pic, int x, int y, Rgb colour, float k);

// A rectangle with soft (anti-aliased) edges and corners of the given radius.
void pic_round_rect(Picture& pic, float x0, float y0, float x1, float y1, float radius, Rgb colour,
                    float alpha);
// The same shape as coverage, added into a mask.
void mask_round_rect(Mask& mask, float x0, float y0, float x1, float y1, float radius);
// A one-pixel-wide outline of the rounded rectangle.
void pic_round_frame(Picture& pic, float x0, float y0, float x1, float y1, float radius, Rgb colour,
                     float alpha);
// A line of the given width with round ends; additive when add is set, else mixed.
void pic_line(Picture& pic, float x0, float y0, float x1, float y1, float width, Rgb colour,
              float alpha, bool add);
// A filled disc with a soft edge.
void pic_disc(Picture& pic, float cx, float cy, float radius, Rgb colour, float alpha);
// An additive Gaussian glow: colour at the centre, falling to nothing past 3 x sigma.
void pic_glow(Picture& pic, float cx, float cy, float sigma, Rgb colour);

// Mixes colour through the mask placed with its top-left corner at (x, y).
void pic_paint_mask(Picture& pic, const Mask& mask, int x, int y, Rgb colour, float alpha);
// Three box blurs of the radius, close to a Gaussian.
void mask_blur(Mask& mask, int radius);
void pic_blur(Picture& pic, int radius);

// Copies src into pic with its top-left corner at (x, y), clipped.
void pic_blit(Picture& pic, const Picture& src, int x, int y);
// src resampled to width x height (box filter when shrinking, bilinear when growing).
Picture pic_resize(const Picture& src, int width, int height);

// Darkens towards the corners by up to strength (0-1).
void pic_vignette(Picture& pic, float strength);

// Words 0xFFRRGGBB, channels rounded and clamped; with dither set, a fixed ordered dither
// hides the steps of smooth gradients. The dither is laid as if the picture sat at
// (origin_x, origin_y) of the screen, so a piece cut from a larger picture converts to the
// same pixels as the whole.
std::vector<uint32_t> pic_pixels(const Picture& pic, bool dither, int origin_x = 0,
                                 int origin_y = 0);

// A seeded source of random numbers (SplitMix64), the same sequence on every platform.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    uint32_t next();
    float uniform();                 // [0, 1)
    float range(float lo, float hi); // [lo, hi)
    int below(int n);                // [0, n)
};

// Smooth value noise in [0, 1] over the plane, one lattice cell per unit.
float value_noise(float x, float y, uint32_t seed);
// Fractal sum of octaves of value noise, in [0, 1].
float fbm(float x, float y, uint32_t seed, int octaves);
// A hash of the integers to [0, 1), for per-pixel grain without state.
float hash_unit(int x, int y, uint32_t seed);

float smoothstep(float e0, float e1, float x);
float clamp01(float v);
