/*
 * Draws in software on pictures of float colours and on coverage masks, and turns the result into
 * 32-bit pixels. The antialiased shapes visit a clipped box of pixels, measure the distance from
 * each pixel's centre to the shape and turn it into coverage, which goes to pic_blend, pic_add or
 * a mask. A mask can gather shapes, be blurred and then be painted in one colour with
 * pic_paint_mask. Colours may go beyond 1 on the way, since they are limited only in pic_pixels.
 * The random and noise functions at the end depend on nothing but their seed, state and arguments,
 * so equal input gives equal output.
 */
#include "tools/draw/picture.h"

#include <algorithm>
#include <cmath>

// Reads 0xRRGGBB and ignores the top byte: 0xff8000 gives red 1, green 0.502 and blue 0.
Rgb rgb_hex(uint32_t hex) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f};
}

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Runs from 0 at e0 to 1 at e1, level at both ends. The edges must differ, as their difference is
// the divisor. With edges 0 and 4, x = 1 gives t = 0.25 and a result of 0.156.
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Picture pic_make(int width, int height, Rgb fill) {
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.px.assign(static_cast<size_t>(width) * height, fill);
    return pic;
}

Mask mask_make(int width, int height) {
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.a.assign(static_cast<size_t>(width) * height, 0.0f);
    return mask;
}

// Stops must be in rising order of position. Outside them the nearest end's colour holds, and an
// empty list gives a default Rgb. Two stops at the same position make a hard edge: t at that
// position takes the first colour, anything above it starts from the second.
Rgb gradient_at(const std::vector<GradientStop>& stops, float t) {
    if (stops.empty())
        return {};
    if (t <= stops.front().at)
        return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const float span = stops[i].at - stops[i - 1].at;
            const float k = span > 0 ? (t - stops[i - 1].at) / span : 1.0f;
            return mix(stops[i - 1].colour, stops[i].colour, k);
        }
    }
    return stops.back().colour;
}

void pic_vertical_gradient(Picture& pic, const std::vector<GradientStop>& stops) {
    for (int y = 0; y < pic.height; ++y) {
        // Samples at the row's centre: four rows use 0.125, 0.375, 0.625 and 0.875.
        const Rgb c = gradient_at(stops, (y + 0.5f) / pic.height);
        std::fill_n(pic.px.begin() + static_cast<ptrdiff_t>(y) * pic.width, pic.width, c);
    }
}

// Pixels outside the picture are ignored, so callers may pass positions that hang over its edges.
void pic_blend(Picture& pic, int x, int y, Rgb colour, float alpha) {
    if (x < 0 || y < 0 || x >= pic.width || y >= pic.height || alpha <= 0)
        return;
    Rgb& p = pic.at(x, y);
    p = mix(p, colour, std::min(alpha, 1.0f));
}

// Adds light without an upper limit, so overlapping glows build up past 1.
void pic_add(Picture& pic, int x, int y, Rgb colour, float k) {
    if (x < 0 || y < 0 || x >= pic.width || y >= pic.height)
        return;
    Rgb& p = pic.at(x, y);
    p = p + colour * k;
}

namespace {

// Signed distance from (px, py) to a rounded rectangle, negative inside.
float round_rect_distance(float px, float py, float x0, float y0, float x1, float y1,
                          float radius) {
    // Folds the point into one quadrant about the centre and measures from the rectangle shrunk by
    // the radius, which rounds the corners. For a 10 by 10 rectangle at the origin with radius 2,
    // the point (5, 9.5) gives qy = 1.5 and a distance of -0.5: half a pixel inside the edge.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

struct PixelSpan {
    int x0, y0, x1, y1; // inclusive-exclusive, clipped
};

// Rounds outwards and adds a pixel on the far side, so partly covered edge pixels are visited. A
// shape wholly outside the picture gives an empty span, and the callers' loops do not run.
PixelSpan clip_span(int width, int height, float x0, float y0, float x1, float y1) {
    PixelSpan s;
    s.x0 = std::max(0, static_cast<int>(std::floor(x0)));
    s.y0 = std::max(0, static_cast<int>(std::floor(y0)));
    s.x1 = std::min(width, static_cast<int>(std::ceil(x1)) + 1);
    s.y1 = std::min(height, static_cast<int>(std::ceil(y1)) + 1);
    return s;
}

} // namespace

void pic_round_rect(Picture& pic, float x0, float y0, float x1, float y1, float radius, Rgb colour,
                    float alpha) {
    const PixelSpan s = clip_span(pic.width, pic.height, x0 - 1, y0 - 1, x1, y1);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            const float d = round_rect_distance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, radius);
            // A centre on the edge is covered by half, one half a pixel inside is covered fully
            // and one half a pixel outside not at all.
            pic_blend(pic, x, y, colour, alpha * clamp01(0.5f - d));
        }
}

void mask_round_rect(Mask& mask, float x0, float y0, float x1, float y1, float radius) {
    const PixelSpan s = clip_span(mask.width, mask.height, x0 - 1, y0 - 1, x1, y1);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            const float d = round_rect_distance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, radius);
            // Coverage adds up to at most 1, so two shapes that each half cover a pixel along a
            // shared edge leave no seam.
            mask.at(x, y) = std::min(1.0f, mask.at(x, y) + clamp01(0.5f - d));
        }
}

void pic_round_frame(Picture& pic, float x0, float y0, float x1, float y1, float radius, Rgb colour,
                     float alpha) {
    const PixelSpan s = clip_span(pic.width, pic.height, x0 - 1, y0 - 1, x1, y1);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            // The outline is moved in by half a pixel to run through the centres of the outermost
            // pixels. With x0 = 2, the centre of pixel 2 lies on it and gets full coverage; pixel
            // 3 is a whole pixel away and gets none.
            const float d = round_rect_distance(x + 0.5f, y + 0.5f, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f,
                                                y1 - 0.5f, radius);
            pic_blend(pic, x, y, colour, alpha * clamp01(1.0f - std::fabs(d)));
        }
}

void pic_line(Picture& pic, float x0, float y0, float x1, float y1, float width, Rgb colour,
              float alpha, bool add) {
    const float r = width / 2;
    const PixelSpan s =
        clip_span(pic.width, pic.height, std::min(x0, x1) - r - 1, std::min(y0, y1) - r - 1,
                  std::max(x0, x1) + r + 1, std::max(y0, y1) + r + 1);
    const float dx = x1 - x0, dy = y1 - y0;
    // The lower limit avoids dividing by zero when both ends coincide; the line then becomes a dot
    // of the given width.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Nearest position along the line, held between its ends, which makes the caps round.
            const float t = clamp01((px * dx + py * dy) / len2);
            const float d = std::hypot(px - t * dx, py - t * dy) - r;
            const float cover = clamp01(0.5f - d) * alpha;
            if (cover <= 0)
                continue;
            if (add)
                pic_add(pic, x, y, colour, cover);
            else
                pic_blend(pic, x, y, colour, cover);
        }
}

void pic_disc(Picture& pic, float cx, float cy, float radius, Rgb colour, float alpha) {
    const PixelSpan s = clip_span(pic.width, pic.height, cx - radius - 1, cy - radius - 1,
                                  cx + radius + 1, cy + radius + 1);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
            pic_blend(pic, x, y, colour, alpha * clamp01(0.5f - d));
        }
}

// The colour is the light added at the very centre, fading as a Gaussian. It is cut off at three
// sigma, where the weight is down to about 0.011, so the rim hardly shows.
void pic_glow(Picture& pic, float cx, float cy, float sigma, Rgb colour) {
    const float reach = 3 * sigma;
    const PixelSpan s =
        clip_span(pic.width, pic.height, cx - reach, cy - reach, cx + reach, cy + reach);
    const float k = -1.0f / (2 * sigma * sigma);
    for (int y = s.y0; y < s.y1; ++y) {
        const float dy = y + 0.5f - cy;
        for (int x = s.x0; x < s.x1; ++x) {
            const float dx = x + 0.5f - cx;
            const float d2 = dx * dx + dy * dy;
            if (d2 < reach * reach)
                pic_add(pic, x, y, colour, std::exp(d2 * k));
        }
    }
}

// The mask's top left corner goes to (x, y), which may be negative; pic_blend drops whatever falls
// outside.
void pic_paint_mask(Picture& pic, const Mask& mask, int x, int y, Rgb colour, float alpha) {
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx) {
            const float a = mask.at(mx, my);
            if (a > 0)
                pic_blend(pic, x + mx, y + my, colour, a * alpha);
        }
}

namespace {

// One box blur along a line of count values spaced stride apart, edges held.
template <typename T>
void box_blur_line(T* data, int count, int stride, int radius, std::vector<T>& scratch) {
    // The line is copied first because the results overwrite it while the moving window still
    // needs the old values.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = data[static_cast<ptrdiff_t>(i) * stride];
    // A zero that works for both float and Rgb. It reads the first value, so count must be at
    // least 1, which blur_plane ensures.
    T sum = scratch[0] * 0.0f;
    const float norm = 1.0f / (2 * radius + 1);
    for (int i = -radius; i <= radius; ++i)
        sum = sum + scratch[std::clamp(i, 0, count - 1)];
    for (int i = 0; i < count; ++i) {
        data[static_cast<ptrdiff_t>(i) * stride] = sum * norm;
        // Sliding the window costs one addition and one subtraction whatever the radius. With
        // radius 1 and values 3, 6, 9 the sum starts at 3 + 3 + 6 = 12, then becomes 12 + 9 - 3 =
        // 18, giving 4 and 6.
        sum = sum + scratch[std::min(i + radius + 1, count - 1)] - scratch[std::max(i - radius, 0)];
    }
}

// Three box blurs, each along rows and then columns, come close to a Gaussian. A radius of zero or
// less leaves the data as it is.
template <typename T> void blur_plane(T* data, int width, int height, int radius) {
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    std::vector<T> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            box_blur_line(data + static_cast<ptrdiff_t>(y) * width, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x)
            box_blur_line(data + x, height, width, radius, scratch);
    }
}

} // namespace

// The three passes spread coverage up to 3 * radius pixels, so a shape needs that much empty
// margin to fade out before the mask's edge.
void mask_blur(Mask& mask, int radius) {
    blur_plane(mask.a.data(), mask.width, mask.height, radius);
}

void pic_blur(Picture& pic, int radius) {
    blur_plane(pic.px.data(), pic.width, pic.height, radius);
}

// Replaces pixels without blending and skips those that fall outside the target.
void pic_blit(Picture& pic, const Picture& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= pic.height)
            continue;
        for (int sx = 0; sx < src.width; ++sx) {
            const int dx = x + sx;
            if (dx >= 0 && dx < pic.width)
                pic.at(dx, dy) = src.at(sx, sy);
        }
    }
}

Picture pic_resize(const Picture& src, int width, int height) {
    Picture out = pic_make(width, height, {});
    // Source pixels per output pixel. Averaging is used only if neither axis grows; otherwise both
    // axes are interpolated.
    const float sx = static_cast<float>(src.width) / width;
    const float sy = static_cast<float>(src.height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (sx >= 1 && sy >= 1) {
                // Each output pixel averages its own block of the source, at least one pixel wide.
                // From 5 pixels to 2 the step is 2.5, and the blocks are 0 to 1 and 2 to 4.
                const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, int((x + 1) * sx));
                const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, int((y + 1) * sy));
                Rgb sum;
                for (int yy = y0; yy < std::min(y1, src.height); ++yy)
                    for (int xx = x0; xx < std::min(x1, src.width); ++xx)
                        sum = sum + src.at(xx, yy);
                out.at(x, y) = sum * (1.0f / ((x1 - x0) * (y1 - y0)));
            } else {
                // Maps centre to centre and holds the result inside the source. At double size,
                // output pixel 0 maps to -0.25 and is held at 0, while pixel 1 maps to 0.25.
                const float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, src.width - 1.0f);
                const float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, src.height - 1.0f);
                // Stopping one short of the last pixel keeps ix + 1 inside a source at least two
                // pixels wide; at the far edge tx becomes 1 and the last pixel counts fully.
                const int ix = std::min(static_cast<int>(fx), src.width - 2);
                const int iy = std::min(static_cast<int>(fy), src.height - 2);
                const float tx = fx - ix, ty = fy - iy;
                const Rgb top = mix(src.at(ix, iy), src.at(ix + 1, iy), tx);
                const Rgb bottom = mix(src.at(ix, iy + 1), src.at(ix + 1, iy + 1), tx);
                out.at(x, y) = mix(top, bottom, ty);
            }
        }
    return out;
}

void pic_vignette(Picture& pic, float strength) {
    const float cx = pic.width / 2.0f, cy = pic.height / 2.0f;
    const float norm = 1.0f / (cx * cx + cy * cy);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // 0 at the centre and close to 1 in the corners. Squaring it again below keeps the
            // middle nearly untouched: halfway to a corner d is 0.25 and the loss is about 0.09 *
            // strength, against 1.5 * strength in the corner.
            const float d = (dx * dx + dy * dy) * norm;
            pic.at(x, y) = pic.at(x, y) * (1.0f - strength * d * d * 1.5f);
        }
}

std::vector<uint32_t> pic_pixels(const Picture& pic, bool dither, int origin_x, int origin_y) {
    // Ordered thresholds that replace the plain rounding offset of 0.5 and have the same average.
    // A channel value of 100.25 becomes 101 in the 4 of 16 cells holding 12 or more, and 100 in
    // the others.
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint32_t> out(pic.px.size());
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // The origin shifts the pattern, so a piece of a larger picture converted with its own
            // position continues the pattern without a seam.
            const float offset =
                dither ? (bayer[(y + origin_y) & 3][(x + origin_x) & 3] + 0.5f) / 16.0f : 0.5f;
            const Rgb& c = pic.at(x, y);
            auto channel = [offset](float v) {
                // The cast cuts off the fraction, so the offset does the rounding. The clamp must
                // come first, as colours may lie outside 0 to 1.
                return static_cast<uint32_t>(std::clamp(v * 255.0f + offset, 0.0f, 255.0f));
            };
            out[static_cast<size_t>(y) * pic.width + x] =
                0xff000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
        }
    return out;
}

// A SplitMix64 step: the state moves on by a fixed odd number and a mixed copy supplies the upper
// 32 bits.
uint32_t Rng::next() {
    state += 0x9e3779b97f4a7c15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

float Rng::uniform() {
    // 24 bits fit a float exactly, so the result stays below 1; with all 32 bits the largest
    // values would round up to 1.
    return (next() >> 8) * (1.0f / 16777216.0f);
}

float Rng::range(float lo, float hi) {
    return lo + (hi - lo) * uniform();
}

// A count of zero or less gives 0 and leaves the state unchanged.
int Rng::below(int n) {
    return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n));
}

namespace {

// Coordinates are cast to unsigned so that negative ones wrap in a defined way; the shifts and
// multiplications then spread small differences over the whole word.
uint32_t hash3(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x27d4eb2du ^ static_cast<uint32_t>(x) * 0x165667b1u ^
                 static_cast<uint32_t>(y) * 0x9e3779b1u;
    h ^= h >> 15;
    h *= 0x85ebca77u;
    h ^= h >> 13;
    h *= 0xc2b2ae3du;
    h ^= h >> 16;
    return h;
}

} // namespace

float hash_unit(int x, int y, uint32_t seed) {
    return (hash3(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float value_noise(float x, float y, uint32_t seed) {
    // Floor instead of a plain cast keeps the cells even across zero: x = -0.25 lies in cell -1
    // with tx = 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Smoothed weights are level at the cell borders, so the grid does not show as creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = hash_unit(ix, iy, seed), b = hash_unit(ix + 1, iy, seed);
    const float c = hash_unit(ix, iy + 1, seed), d = hash_unit(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += value_noise(x, y, seed + static_cast<uint32_t>(i) * 1013) * amplitude;
        total += amplitude;
        // Each octave has about twice the detail and half the weight. The odd factor and the
        // shifts keep the octaves' grids from lining up.
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.3f;
        amplitude *= 0.5f;
    }
    // Dividing by the weights used keeps the range the same for any number of octaves from 1 up;
    // three octaves add up to 0.875.
    return sum / total;
}
