// The photographs of the party, drawn procedurally: the hall at dusk, the big screen and the
// crowd, the desks, lasers, the landscapes of the journey and the effects on the screen.
#include "tools/imagefile/image_write.h"
#include "tools/sample-report/sample.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265f;

// Cosine palette: a + b * cos(2 pi (c t + d)) per channel.
Rgb cosine_palette(float t, Rgb a, Rgb b, Rgb c, Rgb d) {
    // a is the middle, b the swing, c the cycles while t goes from 0 to 1, and d the phase. With a
    // = b = 0.5, c = 1 and d = 0, a channel is 1 at t = 0 and 0 at t = 0.5.
    return {a.r + b.r * std::cos(2 * PI * (c.r * t + d.r)),
            a.g + b.g * std::cos(2 * PI * (c.g * t + d.g)),
            a.b + b.b * std::cos(2 * PI * (c.b * t + d.b))};
}

Rgb effect_palette(float t, int variant) {
    // Variants wrap round, so callers can add to them freely. t may also leave 0 to 1, since the
    // cosine simply carries on.
    switch (variant % 4) {
    case 0:
        return cosine_palette(t, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1},
                              {0.0f, 0.33f, 0.67f});
    case 1:
        return cosine_palette(t, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 0.5f},
                              {0.8f, 0.9f, 0.3f});
    case 2:
        return cosine_palette(t, {0.5f, 0.4f, 0.5f}, {0.5f, 0.4f, 0.5f}, {1, 0.7f, 0.4f},
                              {0.0f, 0.15f, 0.2f});
    default:
        return cosine_palette(t, {0.4f, 0.5f, 0.6f}, {0.4f, 0.5f, 0.5f}, {0.6f, 0.8f, 1.0f},
                              {0.3f, 0.2f, 0.1f});
    }
}

// Skies from zenith to horizon, by time of day.
std::vector<GradientStop> sky(int variant) {
    // Stops run upwards from 0 to 1 and the last one is the horizon. Scenes take back().colour to
    // tint haze and clouds, so a new sky must keep its horizon colour last.
    switch (variant % 4) {
    case 0: // dusk
        return {{0.0f, rgb_hex(0x0b1030)},
                {0.45f, rgb_hex(0x3a2a5c)},
                {0.75f, rgb_hex(0xc0566a)},
                {1.0f, rgb_hex(0xffb25a)}};
    case 1: // blue hour
        return {{0.0f, rgb_hex(0x050a1e)}, {0.6f, rgb_hex(0x1c3566)}, {1.0f, rgb_hex(0x6a8fc0)}};
    case 2: // northern summer night
        return {{0.0f, rgb_hex(0x1a2448)},
                {0.5f, rgb_hex(0x4c5a8a)},
                {0.85f, rgb_hex(0xd9a0a0)},
                {1.0f, rgb_hex(0xf6d6a0)}};
    default: // day
        return {{0.0f, rgb_hex(0x2f6db8)}, {0.7f, rgb_hex(0x86b6e0)}, {1.0f, rgb_hex(0xdfeaf0)}};
    }
}

void fill_sky(Picture& p, int variant, float horizon) {
    const std::vector<GradientStop> stops = sky(variant);
    for (int y = 0; y < p.height; ++y) {
        // horizon is a fraction of the height. Rows below it are held at 1 and get the horizon
        // colour, so no pixel is left unset before the land is drawn over it.
        const Rgb c = gradient_at(stops, std::min(1.0f, (y + 0.5f) / (horizon * p.height)));
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = c;
    }
}

// Soft clouds: fbm thresholded and tinted, stronger near the horizon.
void add_clouds(Picture& p, uint32_t seed, float horizon, Rgb tint, float amount) {
    // Tied to the width, so the picture spans 3 noise units at any size. The extra factor 3 on y
    // below squeezes the noise vertically into wide, flat clouds.
    const float scale = 3.0f / p.width;
    for (int y = 0; y < static_cast<int>(horizon * p.height); ++y) {
        const float v = y / (horizon * p.height);
        for (int x = 0; x < p.width; ++x) {
            const float n = fbm(x * scale, y * scale * 3.0f, seed, 5);
            // Noise below 0.5 leaves clear sky and above 0.75 gives full cloud. The last factor
            // grows from 0.3 at the top to 1 at the horizon: with amount 0.5, half way down, a
            // cloud covers at most 0.5 * 0.65 = 0.325.
            const float c = smoothstep(0.5f, 0.75f, n) * amount * (0.3f + 0.7f * v);
            p.at(x, y) = mix(p.at(x, y), tint, c);
        }
    }
}

// The generator is the caller's, so a changed count also changes whatever the scene draws from it
// afterwards.
void add_stars(Picture& p, Rng& rng, int count, float bottom) {
    for (int i = 0; i < count; ++i) {
        const float x = rng.range(0, static_cast<float>(p.width));
        const float y = rng.range(0, bottom * p.height);
        // Cubing makes bright stars rare: a draw of 0.5 becomes 0.125, and a draw must pass about
        // 0.79 to earn the glow below.
        const float b = std::pow(rng.uniform(), 3.0f);
        const Rgb tint = mix(rgb_hex(0xaac4ff), rgb_hex(0xfff0d0), rng.uniform());
        pic_add(p, static_cast<int>(x), static_cast<int>(y), tint, 0.25f + b);
        if (b > 0.5f)
            pic_glow(p, x, y, 1.5f + 2.5f * b, tint * (0.25f * b));
    }
}

// A ridge line across the picture: the height (0-1 from the top) at column x.
float ridge(int x, int width, uint32_t seed, float base, float height, float roughness) {
    // Works in fractions of the width, so a seed gives the same outline at any size. Higher
    // roughness covers more noise across the picture, hence more peaks.
    const float u = static_cast<float>(x) / width;
    // The second noise coordinate is fixed, so this is one line through the noise. Rows count
    // downwards, so noise raises the crest: base 0.66, height 0.18 and noise 0.5 put it at 0.57.
    return base - height * fbm(u * roughness, 0.5f, seed, 6);
}

// Fills below a ridge line with colour, hazier towards the top of the layer and textured,
// with a faint light edge along the crest.
void fill_below_ridge(Picture& p, uint32_t seed, float base, float height, float roughness,
                      Rgb colour, float haze, Rgb haze_colour) {
    const float texture_scale = 12.0f / p.width;
    for (int x = 0; x < p.width; ++x) {
        const float top = ridge(x, p.width, seed, base, height, roughness) * p.height;
        // Starts at the row holding the crest, or at row 0 when the crest lies above the picture.
        for (int y = std::max(0, static_cast<int>(top)); y < p.height; ++y) {
            // How much of the pixel lies below the crest, which smooths the outline: with top at
            // 100.3, row 100 gets 0.7 and the rows below get 1.
            const float edge = clamp01(y + 1 - top);
            // Reaches 1 at 30% of the picture's height below the crest; by then the haze has faded
            // by 60%, not fully.
            const float depth = clamp01((y - top) / (p.height * 0.3f));
            // Another seed than the outline's, so the texture does not follow the shape of the
            // crest.
            const float grain = fbm(x * texture_scale, y * texture_scale * 2, seed + 31, 3);
            Rgb c = mix(mix(colour, haze_colour, haze), colour, depth * 0.6f);
            c = c * (0.85f + 0.3f * grain);
            // The crest light fades with distance in pixels: four rows down about 37% of it is
            // left.
            c = c + haze_colour * (0.12f * std::exp(-(y - top) * 0.25f));
            p.at(x, y) = mix(p.at(x, y), c, edge);
        }
    }
}

// Pine trees: narrow stacked triangles along the bottom edge.
void add_pines(Picture& p, Rng& rng, float ground, int count, Rgb colour) {
    for (int i = 0; i < count; ++i) {
        // Centres reach 20 pixels past both sides, so trees can be cut by the picture's edge.
        const float cx = rng.range(-20, static_cast<float>(p.width) + 20);
        const float h = rng.range(0.12f, 0.3f) * p.height;
        const float base = ground * p.height + rng.range(0, 0.05f) * p.height;
        const float w = h * rng.range(0.22f, 0.3f);
        for (int y = static_cast<int>(base - h); y < std::min(p.height, static_cast<int>(base));
             ++y) {
            // 0 at the tip and 1 at the foot, so the width below grows downwards from a point.
            const float t = (y - (base - h)) / h;
            // The sine's humps make seven or eight tiers of branches, narrowing to 75% between
            // them. Adding i shifts the tiers so that neighbouring trees differ.
            const float jag = 0.75f + 0.25f * std::fabs(std::sin(t * 24 + i));
            const float half = w * t * jag;
            // One column more on both sides leaves room for the soft edge: with half = 3, a pixel
            // centre 3.2 away is covered by 0.3.
            for (int x = static_cast<int>(cx - half - 1); x <= static_cast<int>(cx + half + 1); ++x)
                pic_blend(p, x, y, colour, clamp01(half + 0.5f - std::fabs(x + 0.5f - cx)));
        }
        // The trunk starts inside the lowest branches, so no gap shows, and goes at most 6 pixels
        // below the foot.
        pic_line(p, cx, base - h * 0.1f, cx, std::min<float>(p.height, base + 6), w * 0.12f + 1,
                 colour, 1, false);
    }
}

// Heads and shoulders along the bottom, rim-lit from behind by rim (drawn first, a little
// larger and higher, so it shows as a bright edge on top).
void add_crowd(Picture& p, Rng& rng, float baseline, float scale, int count, Rgb body, Rgb rim,
               float hands) {
    struct Person {
        // r is the head's radius and the unit for the rest of the body. arm is the sideways lean
        // of a raised arm; 9 stands for no raised arm, which the test against 5 below relies on.
        float x, r, lift, arm;
    };
    std::vector<Person> people;
    for (int i = 0; i < count; ++i) {
        const float r = scale * rng.range(0.8f, 1.2f) * p.height;
        // Values in braces are evaluated from left to right, so the random draws keep a fixed
        // order. The lean is drawn only for a raised arm, so hands also changes the people after
        // it.
        people.push_back({rng.range(-0.05f, 1.05f) * p.width, r, rng.range(-0.4f, 0.4f) * r,
                          rng.uniform() < hands ? rng.range(-0.6f, 0.6f) : 9.0f});
    }
    // Smallest first, so larger people, who look nearer, cover those behind them.
    std::sort(people.begin(), people.end(),
              [](const Person& a, const Person& b) { return a.r < b.r; });
    for (const Person& m : people) {
        const float head_y = baseline * p.height - m.r * 2.2f + m.lift;
        const float shoulder_y = head_y + m.r * 1.35f;
        // Both passes finish one person before the next starts, so a near person's rim also stands
        // out against the people behind.
        for (int pass = 0; pass < 2; ++pass) {
            const Rgb c = pass == 0 ? rim : body;
            // At least one pixel, or the rim would vanish on small figures: a radius of 10 would
            // give only 0.8.
            const float grow = pass == 0 ? std::max(1.0f, m.r * 0.08f) : 0.0f;
            const float up = pass == 0 ? grow * 0.8f : 0.0f;
            pic_disc(p, m.x, head_y - up, m.r + grow, c, 1);
            pic_round_rect(p, m.x - m.r * 0.45f - grow, head_y - up, m.x + m.r * 0.45f + grow,
                           shoulder_y + m.r, 0, c, 1);
            // The shoulders run on three radii below the picture, which keeps their rounded lower
            // corners out of sight.
            pic_round_rect(p, m.x - m.r * 1.85f - grow, shoulder_y - up, m.x + m.r * 1.85f + grow,
                           static_cast<float>(p.height) + m.r * 3, m.r * 1.2f, c, 1);
            if (m.arm < 5) {
                // The arm grows from the shoulder on the side it leans to. With arm = 0.6 it
                // starts 1.3 radii right of the head's centre and ends 2.5 radii right of it.
                const float sx = m.x + (m.arm < 0 ? -1.3f : 1.3f) * m.r;
                const float ex = sx + m.arm * m.r * 2.0f;
                const float ey = head_y - m.r * 2.4f;
                pic_line(p, sx, shoulder_y + m.r * 0.5f - up, ex, ey - up, m.r * 0.7f + grow * 2, c,
                         1, false);
                // The hand's radius is about half the arm's thickness, so it rounds off the end of
                // the line.
                pic_disc(p, ex, ey - up, m.r * 0.34f + grow, c, 1);
            }
        }
    }
}

// What the big screen and the effect pictures show: variant picks the effect.
Rgb screen_effect(float u, float v, float aspect, int variant, uint32_t seed) {
    // Centred on the screen and measured in screen heights, so circles stay round whatever the
    // aspect.
    const float x = (u - 0.5f) * aspect, y = v - 0.5f;
    // The effects are stills of a movement; the seed picks one of 97 moments.
    const float t = static_cast<float>(seed % 97) * 0.37f;
    switch (variant % 3) {
    case 0: { // plasma
        const float s = std::sin(x * 9 + t) + std::sin(y * 11 - t * 0.7f) +
                        std::sin((x + y) * 7 + t * 1.3f) +
                        std::sin(std::sqrt(x * x * 90 + y * y * 90 + 1) * 3 - t);
        // Four sines add up to between -4 and 4, which this maps to 0 to 1 for the palette.
        return effect_palette(s * 0.125f + 0.5f, static_cast<int>(seed % 4));
    }
    case 1: { // tunnel
        // The small addition keeps the division below finite at the centre.
        const float d = std::sqrt(x * x + y * y) + 1e-3f;
        const float a = std::atan2(y, x) / PI;
        // Depth grows as the radius shrinks: about 3 at radius 0.1 and about 1 at 0.3, before t
        // moves the view along.
        const float z = 0.3f / d + t;
        // The lowest bit of ring number plus sector number makes the checks. The angle gives 16
        // sectors, an even number, so the pattern also alternates across the seam where atan2
        // jumps from 1 to -1.
        const float check =
            (static_cast<int>(std::floor(z * 4)) + static_cast<int>(std::floor(a * 8 + 8))) & 1;
        const Rgb c = effect_palette(z * 0.2f + check * 0.25f, static_cast<int>(seed % 4) + 1);
        // Fades to black towards the far end and reaches full light at a radius of about 0.45.
        // This also hides the centre, where the checks become finer than a pixel.
        return c * clamp01(d * 2.2f) * (0.7f + 0.3f * check);
    }
    default: { // rotozoom of a checkerboard with a glowing logo ring
        const float ca = std::cos(t), sa = std::sin(t);
        // Turns the point by t and scales it so that nine squares fit into one screen height.
        const float rx = (x * ca - y * sa) * 9, ry = (x * sa + y * ca) * 9;
        const float check =
            (static_cast<int>(std::floor(rx)) + static_cast<int>(std::floor(ry))) & 1;
        const Rgb c = mix(effect_palette(0.1f, 3), effect_palette(0.6f, 3), check);
        // A bell curve around radius 0.25; 1/30 of the screen height away from it the light is
        // down to 37%.
        const float ring = std::exp(-std::pow((std::sqrt(x * x + y * y) - 0.25f) * 30, 2.0f));
        return c * 0.6f + rgb_hex(0xffe0a0) * ring;
    }
    }
}

// Fills the whole picture with a screen effect. variant goes straight to screen_effect, so 0 gives
// the plasma, 1 the tunnel and 2 the turning checkerboard.
void scene_plasma(Picture& p, uint32_t seed, int variant) {
    const float aspect = static_cast<float>(p.width) / p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) =
                screen_effect((x + 0.5f) / p.width, (y + 0.5f) / p.height, aspect, variant, seed);
    // The screen seen through a camera: faint scan lines.
    for (int y = 0; y < p.height; ++y)
        if (y % 3 == 0)
            for (int x = 0; x < p.width; ++x)
                p.at(x, y) = p.at(x, y) * 0.86f;
    pic_vignette(p, 0.45f);
}

void scene_tunnel(Picture& p, uint32_t seed, int variant) {
    // variant * 3 + 1 leaves 1 when divided by 3, which selects the tunnel for each variant. The
    // variant itself is lost in this, so two tunnels differ through their seeds.
    scene_plasma(p, seed, variant * 3 + 1);
}

// Variant 0: the whole Mandelbrot set; 1: a zoom into its seahorse valley; 2: a Julia set.
void scene_fractal(Picture& p, uint32_t seed, int variant) {
    const int kind = variant % 3;
    const float cx = kind == 1 ? -0.7435f : (kind == 0 ? -0.6f : 0.0f);
    const float cy = kind == 1 ? 0.1314f : 0.0f;
    // The height of the part of the plane that is shown. The scale comes from height alone, so a
    // wider picture shows more at the sides instead of stretching.
    const float span = kind == 1 ? 0.018f : (kind == 0 ? 2.6f : 2.2f);
    const float scale = span / p.height;
    // Points near the border take longer to escape at the deep zoom; with too low a limit they
    // would be painted as inside.
    const int limit = kind == 1 ? 400 : 160;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float px = cx + (x - p.width / 2.0f) * scale;
            const float py = cy + (y - p.height / 2.0f) * scale;
            // For the Julia set the pixel is the starting point and c is fixed; for the Mandelbrot
            // set the start is 0 and the pixel is c.
            float re = kind == 2 ? px : 0, im = kind == 2 ? py : 0;
            const float c_re = kind == 2 ? -0.79f : px, c_im = kind == 2 ? 0.15f : py;
            int i = 0;
            // Compares the squared length with 64, a radius of 8. Escape is certain from 2 on, but
            // the larger radius makes the smoothed count below more even.
            while (i < limit && re * re + im * im < 64) {
                // Kept aside because the next line still needs the old re.
                const float t = re * re - im * im + c_re;
                im = 2 * re * im + c_im;
                re = t;
                ++i;
            }
            if (i == limit) {
                p.at(x, y) = rgb_hex(0x05030a);
                continue;
            }
            // Adds a fraction to the step count so that colours flow without bands. A squared
            // length of exactly 64 gives log2(3) = 1.58, so the result is i - 0.58. The loop ended
            // at 64 or more, so both logarithms get values above 1.
            const float smooth = i + 1 - std::log2(std::log2(re * re + im * im) * 0.5f);
            // Quick escapes are darkened. The zoom has higher counts and so a slower rate: a count
            // of 10 gives 0.39 there and 0.70 in the other two.
            const float fade = 1 - std::exp(-smooth * (kind == 1 ? 0.05f : 0.12f));
            p.at(x, y) = effect_palette(smooth * 0.03f + 0.5f, static_cast<int>(seed % 4)) * fade;
        }
    pic_vignette(p, 0.35f);
}

void scene_starfield(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    const Rgb a = effect_palette(0.1f + variant * 0.3f, 3) * 0.35f;
    const Rgb b = effect_palette(0.6f + variant * 0.2f, 2) * 0.3f;
    const float scale = 2.2f / p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float n = fbm(x * scale, y * scale, seed, 6);
            // A second noise with its own scale, offset and seed, so the colour changes
            // independently of the cloud's shape.
            const float m = fbm(x * scale * 1.7f + 3, y * scale * 1.7f, seed + 7, 5);
            const float cloud = smoothstep(0.38f, 0.8f, n);
            p.at(x, y) = rgb_hex(0x02030a) + mix(a, b, m) * cloud * 2.6f;
        }
    // One star for each 500 pixels: 720 of them at 800 x 450.
    add_stars(p, rng, p.width * p.height / 500, 1.0f);
}

void scene_hall_at_dusk(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    const float horizon = 0.68f;
    fill_sky(p, variant, horizon);
    add_clouds(p, seed, horizon, mix(sky(variant).back().colour, rgb_hex(0x503050), 0.5f), 0.5f);
    // Variant 3 is the day sky, so it gets no stars.
    if (variant % 4 != 3)
        add_stars(p, rng, p.width / 4, 0.35f);
    // The far hills take haze in the sky's horizon colour and so seem to lie in its light; the
    // nearer ones below have none.
    fill_below_ridge(p, seed + 1, 0.66f, 0.18f, 3.0f, rgb_hex(0x1a1830), 0.6f,
                     sky(variant).back().colour * 0.6f);
    fill_below_ridge(p, seed + 2, 0.74f, 0.06f, 6.0f, rgb_hex(0x0a0a14), 0, {});
    // The sports hall: a long low block with a row of lit windows and an open door.
    const float hx0 = p.width * 0.22f, hx1 = p.width * 0.82f;
    const float hy0 = p.height * 0.55f, hy1 = p.height * 0.8f;
    pic_round_rect(p, hx0, hy0, hx1, hy1, 2, rgb_hex(0x15141f), 1);
    pic_round_rect(p, hx0 - 6, hy0 - 8, hx1 + 6, hy0 + 2, 2, rgb_hex(0x0d0c14), 1);
    const int windows = 14;
    for (int i = 0; i < windows; ++i) {
        // A window starts 0.3 of a step in and is half a step wide. At width 800 the hall is 480
        // wide, which makes steps of about 34 pixels and windows of 17.
        const float wx = hx0 + (hx1 - hx0) * (i + 0.3f) / windows;
        const float ww = (hx1 - hx0) / windows * 0.5f;
        // Mostly the same warm light, with a random tint of 0.3 so that the windows are not all
        // alike.
        const Rgb lit = effect_palette(rng.uniform(), 0) * 0.3f + rgb_hex(0xffc070) * 0.75f;
        pic_round_rect(p, wx, hy0 + 14, wx + ww, hy0 + 14 + (hy1 - hy0) * 0.25f, 1, lit, 1);
        pic_glow(p, wx + ww / 2, hy0 + 20, ww, lit * 0.12f);
    }
    const float dx = hx0 + (hx1 - hx0) * 0.45f;
    pic_round_rect(p, dx, hy1 - (hy1 - hy0) * 0.45f, dx + (hx1 - hx0) * 0.08f, hy1, 1,
                   rgb_hex(0xffe2a8), 1);
    // Centred on the threshold and drawn before the ground, which then covers nine tenths of its
    // lower half.
    pic_glow(p, dx + (hx1 - hx0) * 0.04f, hy1, (hx1 - hx0) * 0.12f, rgb_hex(0xffb060) * 0.35f);
    // The ground and people arriving.
    for (int y = static_cast<int>(hy1); y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) = mix(p.at(x, y), rgb_hex(0x0c0b12), 0.9f);
    add_crowd(p, rng, 0.93f, 0.022f, 9, rgb_hex(0x050508), rgb_hex(0x5a4030), 0.1f);
    pic_vignette(p, 0.4f);
}

void scene_big_screen(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    for (Rgb& c : p.px)
        c = rgb_hex(0x05040a);
    const float aspect = 4.0f / 3.0f;
    // The screen keeps its 4:3 shape in any picture: at width 800 it is 448 x 336.
    const float sw = p.width * 0.56f, sh = sw / aspect;
    // The margins are 22% of the width, so a shift of up to 8% keeps the screen inside the
    // picture.
    const float sx = (p.width - sw) / 2 + rng.range(-0.08f, 0.08f) * p.width;
    const float sy = p.height * 0.12f;
    Rgb average;
    for (int y = 0; y < static_cast<int>(sh); ++y)
        for (int x = 0; x < static_cast<int>(sw); ++x) {
            const Rgb c =
                screen_effect((x + 0.5f) / sw, (y + 0.5f) / sh, aspect, variant, seed) * 0.95f;
            pic_blend(p, static_cast<int>(sx) + x, static_cast<int>(sy) + y, c, 1);
            // Sums the screen's colours. The glow, the cone and the crowd's rim all use the
            // result, so the screen has to be drawn before them.
            average = average + c;
        }
    // The lower bound of 1 avoids a division by zero in a tiny picture.
    average = average * (1.0f / std::max(1.0f, sw * sh));
    // Light spilling from the screen into the hall, and the projector's cone in the haze.
    pic_glow(p, sx + sw / 2, sy + sh / 2, sw * 0.45f, average * 0.45f);
    const float px = sx + sw / 2, py = p.height * 1.05f;
    for (int y = static_cast<int>(sy); y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float t = (y - sy) / (py - sy);
            // The cone is as wide as the screen at its top edge and narrows to a point at py, just
            // below the picture, where t would reach 1.
            const float half = sw / 2 * (1 - t);
            const float d = std::fabs(x - (sx + sw / 2)) - half;
            const float haze = fbm(x * 0.01f, y * 0.02f, seed + 9, 4);
            // Inside the cone the screen's mean colour is added, uneven with the haze and weaker
            // towards the projector.
            if (d < 0)
                p.at(x, y) = p.at(x, y) + average * (0.05f + 0.12f * haze) * (1 - t * 0.6f);
        }
    pic_glow(p, px, p.height * 0.98f, p.width * 0.02f, rgb_hex(0xfff4d8) * 0.9f);
    // The rim takes the screen's colour, so the crowd looks lit by whatever is showing.
    add_crowd(p, rng, 0.92f, 0.045f, 14, rgb_hex(0x020203), average * 0.9f, 0.25f);
    pic_vignette(p, 0.5f);
}

void scene_desks(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    // The tables and the line between wall and floor share this vanishing point, so moving it
    // turns the whole hall.
    const float vx = p.width * (0.5f + rng.range(-0.15f, 0.15f)), vy = p.height * 0.3f;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) =
                y < vy ? mix(rgb_hex(0x0c0a14), rgb_hex(0x1a1626), y / vy)
                       : mix(rgb_hex(0x15121c), rgb_hex(0x08070c), (y - vy) / (p.height - vy));
    // Hall lights high up.
    for (int i = 0; i < 6; ++i)
        pic_glow(p, p.width * (0.1f + 0.16f * i), p.height * 0.06f, p.width * 0.015f,
                 rgb_hex(0xfff0c0) * 0.8f);
    // Rows of tables running to the vanishing point, each with monitors.
    for (int row = 0; row < 4; ++row) {
        const float side = row < 2 ? -1.0f : 1.0f;
        // Two rows stand on either side, at 0.35 and 0.8 of the picture's width from the vanishing
        // point at the near end.
        const float offset = (row % 2 == 0 ? 0.35f : 0.8f) * side;
        // From the farthest desk to the nearest, so near ones cover those behind.
        for (int k = 14; k >= 0; --k) {
            // Perspective: 1 for the nearest desk and about 0.14 for k = 14. Position and size are
            // all multiplied by it, so a row shrinks straight towards the vanishing point.
            const float depth = 1.0f / (1.0f + k * 0.45f);
            const float x = vx + offset * p.width * depth;
            const float y = vy + p.height * 0.55f * depth;
            const float size = p.width * 0.05f * depth;
            const Rgb glow = effect_palette(rng.uniform(), variant) * 0.8f + rgb_hex(0x303850);
            pic_round_rect(p, x - size * 1.6f, y, x + size * 1.6f, y + size * 0.35f, 1,
                           rgb_hex(0x2a2430), 1);
            pic_round_rect(p, x - size * 0.6f, y - size * 0.9f, x + size * 0.6f, y, 1,
                           rgb_hex(0x101014), 1);
            pic_round_rect(p, x - size * 0.5f, y - size * 0.82f, x + size * 0.5f, y - size * 0.1f,
                           1, glow, 1);
            pic_glow(p, x, y - size * 0.45f, size * 1.2f, glow * 0.12f);
            // About half the monitors get a dark head, drawn after the lit screen so that it
            // stands out against it.
            if (rng.uniform() < 0.5f)
                pic_disc(p, x + size * 0.2f * side, y - size * 0.2f, size * 0.35f,
                         rgb_hex(0x060508), 1);
        }
    }
    pic_vignette(p, 0.5f);
}

void scene_lasers(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float haze = fbm(x * 0.006f, y * 0.012f, seed, 5);
            p.at(x, y) = rgb_hex(0x04040a) + rgb_hex(0x101830) * haze;
        }
    const Rgb colour = variant % 2 ? rgb_hex(0x30ff80) : rgb_hex(0x40c0ff);
    const float ox = p.width * rng.range(0.3f, 0.7f), oy = p.height * 0.05f;
    for (int i = 0; i < 18; ++i) {
        // Spreads 18 beams from 27 to 153 degrees. Rows count downwards, so they all point down
        // into the hall; the small random turn breaks the even spacing.
        const float a = PI * (0.15f + 0.7f * i / 17.0f) + rng.range(-0.03f, 0.03f);
        // One and a half picture widths takes the beams' ends out of view at the planned sizes.
        const float ex = ox + std::cos(a) * p.width * 1.5f, ey = oy + std::sin(a) * p.width * 1.5f;
        // A thin strong line, then a wide faint one along the same path, gives the beam a soft
        // border.
        pic_line(p, ox, oy, ex, ey, 2.0f, colour, 0.5f, true);
        pic_line(p, ox, oy, ex, ey, 7.0f, colour, 0.07f, true);
    }
    pic_glow(p, ox, oy, p.width * 0.02f, colour + rgb_hex(0x808080));
    add_crowd(p, rng, 0.9f, 0.04f, 16, rgb_hex(0x020204), colour * 0.5f, 0.45f);
    pic_vignette(p, 0.45f);
}

void scene_light_trails(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    // The sky is fixed at the blue hour; here the variant moves the vanishing point and changes
    // the bend of the road.
    fill_sky(p, 1, 0.5f);
    add_stars(p, rng, p.width / 6, 0.3f);
    fill_below_ridge(p, seed, 0.5f, 0.08f, 4, rgb_hex(0x0b0d18), 0, {});
    // City lights along the horizon.
    for (int i = 0; i < p.width / 6; ++i) {
        const float x = rng.range(0, static_cast<float>(p.width));
        // Keeps the lights in a narrow strip around the foot of the hills drawn above.
        const float y = p.height * (0.47f + rng.range(0, 0.04f));
        pic_glow(p, x, y, rng.range(1.0f, 2.5f),
                 mix(rgb_hex(0xffc880), rgb_hex(0xfff4e0), rng.uniform()));
    }
    // The road and the trails of the cars on it, curving out of the picture.
    const float vx = p.width * (0.45f + 0.1f * (variant % 2)), vy = p.height * 0.52f;
    for (int lane = 0; lane < 6; ++lane) {
        const bool red = lane < 3;
        const Rgb c = red ? rgb_hex(0xff3020) : rgb_hex(0xfff0c8);
        // Lanes lie 0.11 apart, from -0.275 to 0.275. The jitter of 0.02 is too small to make two
        // lanes swap places.
        const float spread = (lane - 2.5f) * 0.11f + rng.range(-0.02f, 0.02f);
        float lx = vx, ly = vy;
        for (int s = 1; s <= 40; ++s) {
            const float t = s / 40.0f;
            const float bend = std::sin(t * 1.6f + variant) * 0.12f;
            const float x = vx + (spread + bend * t) * p.width * t * 1.8f;
            // The square crowds the steps near the horizon and stretches them near the viewer. At
            // t = 1 the trail is 10% past the bottom, so its end does not show.
            const float y = vy + (p.height - vy) * 1.1f * t * t;
            pic_line(p, lx, ly, x, y, 1.0f + 3.0f * t, c, 0.9f, true);
            pic_line(p, lx, ly, x, y, 6.0f + 10.0f * t, c, 0.06f, true);
            // The next piece starts where this one ended, which keeps the trail unbroken.
            lx = x;
            ly = y;
        }
    }
    pic_vignette(p, 0.4f);
}

void scene_mountains(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    const float horizon = 0.62f;
    fill_sky(p, variant, horizon);
    add_clouds(p, seed, horizon, rgb_hex(0xffffff) * 0.9f, variant % 4 == 3 ? 0.6f : 0.25f);
    const Rgb far = sky(variant).back().colour;
    const Rgb near = variant % 4 == 3 ? rgb_hex(0x1f3a2a) : rgb_hex(0x141428);
    for (int layer = 0; layer < 4; ++layer) {
        const float t = layer / 3.0f;
        // Far to near, so closer ridges cover the ones behind. Bases drop from 0.45 to 0.75,
        // heights shrink from 0.3 to 0.15, and haze goes from 0.4 to none.
        fill_below_ridge(p, seed + layer, 0.45f + 0.1f * layer, 0.3f - 0.05f * layer,
                         2.5f + layer * 1.5f, mix(far * 0.7f, near, 0.35f + 0.65f * t),
                         (1 - t) * 0.4f, far);
    }
    if (variant % 2 == 0) // a lake reflecting the sky
        for (int y = static_cast<int>(p.height * 0.82f); y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // Mirrors rows at 0.82 of the height: at height 450, row 400 copies about row 338.
                // The source rows lie above the lake and are finished, so no reflection is
                // reflected again.
                const int my = std::max(0, static_cast<int>(p.height * 1.64f) - y);
                const float ripple = 0.85f + 0.15f * value_noise(x * 0.02f, y * 0.5f, seed);
                p.at(x, y) = p.at(x, std::min(my, p.height - 1)) * (0.7f * ripple);
            }
    // Drawn after the lake, so these foreground trees leave no reflection in it.
    add_pines(p, rng, 0.98f, 10, near * 0.5f);
    pic_vignette(p, 0.3f);
}

void scene_lake_night(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    fill_sky(p, 2, 0.6f);
    add_clouds(p, seed, 0.6f, rgb_hex(0x8a6a8a), 0.35f);
    fill_below_ridge(p, seed + 3, 0.58f, 0.07f, 3, rgb_hex(0x141628), 0.2f, rgb_hex(0x6a6a90));
    for (int y = static_cast<int>(p.height * 0.6f); y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // The shore is at 0.6, so a row and its mirror add up to 1.2 heights: at height 600,
            // row 420 copies row 300. Sky, clouds and hills must be drawn before this to appear in
            // the water.
            const int my = std::max(0, static_cast<int>(p.height * 1.2f) - y);
            // The noise changes slowly along x and quickly along y, which gives long flat ripples.
            const float ripple = 0.8f + 0.2f * value_noise(x * 0.01f, y * 0.6f, seed + 5);
            p.at(x, y) = p.at(x, my) * (0.75f * ripple);
        }
    add_pines(p, rng, 0.62f, 18, rgb_hex(0x0a0b14));
    // A fire on the shore and people around it.
    if (variant % 2 == 0) {
        const float fx = p.width * 0.62f, fy = p.height * 0.86f;
        pic_glow(p, fx, fy, p.width * 0.08f, rgb_hex(0xff8030) * 0.5f);
        pic_glow(p, fx, fy, p.width * 0.015f, rgb_hex(0xffe0a0));
        add_crowd(p, rng, 0.93f, 0.025f, 6, rgb_hex(0x060406), rgb_hex(0xc06020), 0.1f);
    }
    pic_vignette(p, 0.4f);
}

void scene_bokeh(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) =
                mix(rgb_hex(0x0a0612), rgb_hex(0x1a0a18), static_cast<float>(y) / p.height);
    for (int i = 0; i < 70; ++i) {
        const float r = rng.range(0.02f, 0.07f) * p.height;
        const Rgb c = effect_palette(rng.uniform() * 0.5f + variant * 0.25f, variant);
        const float x = rng.range(0, static_cast<float>(p.width));
        const float y = rng.range(0, static_cast<float>(p.height));
        // The fill is the colour already at the centre plus a little light. A disc over earlier
        // ones therefore starts from their brighter colour, and overlaps build up.
        pic_disc(p, x, y, r,
                 p.at(std::clamp(static_cast<int>(x), 0, p.width - 1),
                      std::clamp(static_cast<int>(y), 0, p.height - 1)) +
                     c * 0.22f,
                 0.8f);
        pic_round_frame(p, x - r, y - r, x + r, y + r, r, c * 0.5f, 0.4f);
    }
    // Softens the lights and is done before the crowd, which stays sharp in front of them.
    pic_blur(p, 2);
    add_crowd(p, rng, 0.95f, 0.06f, 5, rgb_hex(0x030204), rgb_hex(0x402030), 0.3f);
    pic_vignette(p, 0.45f);
}

void scene_sunrise(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    fill_sky(p, 0, 0.62f);
    const float sx = p.width * (0.3f + 0.4f * (variant % 2)), sy = p.height * 0.58f;
    // The sun comes before clouds and hills, so they can cover it.
    pic_glow(p, sx, sy, p.height * 0.2f, rgb_hex(0xff9040) * 0.5f);
    pic_disc(p, sx, sy, p.height * 0.05f, rgb_hex(0xfff0c0), 1);
    add_clouds(p, seed, 0.62f, rgb_hex(0xd07060), 0.45f);
    fill_below_ridge(p, seed + 1, 0.62f, 0.1f, 3, rgb_hex(0x3a2a40), 0.3f, rgb_hex(0xd08070));
    fill_below_ridge(p, seed + 2, 0.75f, 0.08f, 5, rgb_hex(0x221a2a), 0.1f, rgb_hex(0xd08070));
    // Morning fog lying in the valleys.
    for (int y = static_cast<int>(p.height * 0.6f); y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // The smoothstep starts from 0 at the first row, so the fog has no visible upper edge;
            // it reaches its full strength at 0.8 of the height.
            const float fog = fbm(x * 0.004f, y * 0.02f, seed + 4, 4) *
                              smoothstep(0.6f, 0.8f, float(y) / p.height);
            p.at(x, y) = mix(p.at(x, y), rgb_hex(0xe0b0a0), fog * 0.5f);
        }
    add_pines(p, rng, 1.0f, 8, rgb_hex(0x120c14));
    pic_vignette(p, 0.3f);
}

void scene_road_home(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    const float horizon = 0.5f;
    fill_sky(p, 3, horizon);
    add_clouds(p, seed, horizon, rgb_hex(0xffffff), 0.8f);
    fill_below_ridge(p, seed + 1, 0.5f, 0.06f, 3, rgb_hex(0x5a7090), 0.3f, rgb_hex(0xc0d0e0));
    const float vx = p.width * (0.45f + 0.1f * (variant % 2));
    for (int y = static_cast<int>(p.height * horizon); y < p.height; ++y) {
        // 0 at the horizon and 1 at the bottom. It serves as nearness for the road's width, the
        // field pattern and the haze.
        const float t = (y - p.height * horizon) / (p.height * (1 - horizon));
        for (int x = 0; x < p.width; ++x) {
            // Dividing by nearness makes the pattern fine far away and coarse close up: x is
            // multiplied by 20 at the horizon and by 0.95 at the bottom. The 0.05 prevents a
            // division by zero.
            const float field = fbm(x * 0.01f / (t + 0.05f), t * 8, seed + 2, 4);
            Rgb c = mix(rgb_hex(0x6a8a3a), rgb_hex(0xb8a040), field);
            const float half = p.width * (0.01f + 0.45f * t);
            const float d = std::fabs(x - vx) - half;
            if (d < 0) {
                c = rgb_hex(0x4a4a50) * (0.9f + 0.1f * hash_unit(x, y, seed));
                // The centre line is painted for one half of a repeating length of 2. The argument
                // rises to 15 by t = 0.2 but only to 25 at t = 1, so dashes grow longer towards
                // the viewer.
                if (std::fabs(x - vx) < 1 + 4 * t && std::fmod(t * 30 / (t + 0.2f), 2.0f) < 1)
                    c = rgb_hex(0xf0f0e0);
            }
            p.at(x, y) = mix(c, rgb_hex(0xc0d0e0), (1 - t) * 0.35f);
        }
    }
    // Poles along the road.
    for (int i = 1; i < 8; ++i) {
        // Nearness again, from 0.59 for the first pole to 0.17 for the last. At these values 0.55
        // * t stays just outside the road's edge.
        const float t = 1.0f / (1 + i * 0.7f);
        const float x = vx + p.width * 0.55f * t, y = p.height * (horizon + (1 - horizon) * t);
        pic_line(p, x, y, x, y - p.height * 0.35f * t, 1 + 4 * t, rgb_hex(0x2a2420), 1, false);
    }
    pic_vignette(p, 0.25f);
}

void scene_crowd(Picture& p, uint32_t seed, int variant) {
    Rng rng(seed);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.at(x, y) =
                mix(rgb_hex(0x404048), rgb_hex(0xd0d0d8), fbm(x * 0.003f, y * 0.004f, seed, 4));
    const Rgb stage = effect_palette(0.2f * variant, 2);
    pic_glow(p, p.width * 0.5f, p.height * 0.2f, p.width * 0.25f, stage * 0.6f);
    // Three rows from back to front, larger, lower and darker each time, so the nearest covers the
    // others.
    add_crowd(p, rng, 0.7f, 0.03f, 16, rgb_hex(0x141418), rgb_hex(0x808088), 0.4f);
    add_crowd(p, rng, 0.82f, 0.045f, 12, rgb_hex(0x0c0c10), rgb_hex(0x60606a), 0.5f);
    add_crowd(p, rng, 0.95f, 0.07f, 8, rgb_hex(0x050506), rgb_hex(0x404048), 0.5f);
    pic_vignette(p, 0.55f);
}

// Film grain, the same in every channel.
void add_grain(Picture& p, uint32_t seed, float amount) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Centred on 0, so the mean brightness stays: amount 0.08 moves a pixel by at most
            // 0.04. It depends on position and seed alone, so the same photograph gets the same
            // grain.
            const float g = (hash_unit(x, y, seed) - 0.5f) * amount;
            Rgb& c = p.at(x, y);
            c = {c.r + g, c.g + g, c.b + g};
        }
}

} // namespace

Picture scene_picture(Scene scene, int width, int height, uint32_t seed, int variant) {
    Picture p = pic_make(width, height, {});
    // A new Scene needs a case here, or the picture comes back as pic_make left it.
    switch (scene) {
    case Scene::HallAtDusk:
        scene_hall_at_dusk(p, seed, variant);
        break;
    case Scene::Starfield:
        scene_starfield(p, seed, variant);
        break;
    case Scene::BigScreen:
        scene_big_screen(p, seed, variant);
        break;
    case Scene::LightTrails:
        scene_light_trails(p, seed, variant);
        break;
    case Scene::Mountains:
        scene_mountains(p, seed, variant);
        break;
    case Scene::Plasma:
        scene_plasma(p, seed, variant);
        break;
    case Scene::Desks:
        scene_desks(p, seed, variant);
        break;
    case Scene::Lasers:
        scene_lasers(p, seed, variant);
        break;
    case Scene::LakeNight:
        scene_lake_night(p, seed, variant);
        break;
    case Scene::Fractal:
        scene_fractal(p, seed, variant);
        break;
    case Scene::Tunnel:
        scene_tunnel(p, seed, variant);
        break;
    case Scene::Bokeh:
        scene_bokeh(p, seed, variant);
        break;
    case Scene::Sunrise:
        scene_sunrise(p, seed, variant);
        break;
    case Scene::RoadHome:
        scene_road_home(p, seed, variant);
        break;
    case Scene::Crowd:
        scene_crowd(p, seed, variant);
        break;
    }
    return p;
}

PhotoPlan sample_photo_plan(int n) {
    // Roughly the order of the weekend: arrival, the hall, the night, the screen, home.
    static const PhotoPlan plans[GALLERY_SIZE] = {
        {Scene::RoadHome, 800, 450, 0, false},    {Scene::Mountains, 800, 600, 0, false},
        {Scene::HallAtDusk, 800, 450, 0, false},  {Scene::HallAtDusk, 800, 533, 1, false},
        {Scene::Desks, 800, 600, 0, false},       {Scene::Desks, 800, 450, 1, false},
        {Scene::BigScreen, 800, 450, 0, false},   {Scene::Crowd, 800, 600, 0, true},
        {Scene::Plasma, 800, 450, 0, false},      {Scene::Desks, 600, 450, 2, false},
        {Scene::Lasers, 800, 600, 0, false},      {Scene::BigScreen, 800, 600, 1, false},
        {Scene::Tunnel, 640, 480, 0, false},      {Scene::Bokeh, 800, 450, 0, false},
        {Scene::Starfield, 800, 600, 0, false},   {Scene::Fractal, 800, 450, 0, false},
        {Scene::LakeNight, 800, 533, 0, false},   {Scene::BigScreen, 338, 450, 2, false},
        {Scene::Lasers, 800, 450, 1, false},      {Scene::LightTrails, 800, 600, 0, false},
        {Scene::Plasma, 600, 450, 1, false},      {Scene::Crowd, 800, 450, 1, false},
        {Scene::Fractal, 800, 600, 1, false},     {Scene::Bokeh, 338, 450, 1, false},
        {Scene::Starfield, 800, 450, 1, false},   {Scene::BigScreen, 800, 450, 3, false},
        {Scene::LakeNight, 800, 600, 1, false},   {Scene::Mountains, 800, 533, 1, false},
        {Scene::Tunnel, 800, 450, 1, false},      {Scene::Fractal, 640, 480, 2, false},
        {Scene::Desks, 800, 600, 3, false},       {Scene::Sunrise, 800, 450, 0, false},
        {Scene::Sunrise, 800, 600, 1, false},     {Scene::HallAtDusk, 338, 450, 3, false},
        {Scene::LightTrails, 800, 533, 1, false}, {Scene::Mountains, 800, 450, 2, false},
        {Scene::RoadHome, 600, 450, 1, false},    {Scene::Mountains, 800, 600, 3, false},
    };
    // The rows are in photograph order, and numbers out of range get the first or last one.
    return plans[std::clamp(n, 1, GALLERY_SIZE) - 1];
}

std::vector<uint8_t> sample_photo(int n) {
    const PhotoPlan plan = sample_photo_plan(n);
    // Gives photographs of the same scene and variant different details, while a given number is
    // repeatable.
    const uint32_t seed = 0x7a21u + static_cast<uint32_t>(n) * 7919u;
    Picture p = scene_picture(plan.scene, plan.width, plan.height, seed, plan.variant);
    // Added before the conversion to whole bytes. The changed seed separates the grain from the
    // scene's own noise, and grey photographs get more than twice as much.
    add_grain(p, seed ^ 0x5151u, plan.grey ? 0.08f : 0.035f);
    std::vector<uint32_t> pixels = pic_pixels(p, false);
    if (plan.grey)
        for (uint32_t& px : pixels) {
            const uint32_t r = px >> 16 & 0xff, g = px >> 8 & 0xff, b = px & 0xff;
            // The weights add up to 256, so the shift divides them out exactly and white stays
            // 255. Green counts most, as it does for the eye.
            const uint32_t grey = (r * 77 + g * 150 + b * 29) >> 8;
            px = 0xff000000u | grey << 16 | grey << 8 | grey;
        }
    // A grey photograph is encoded with one channel; red, green and blue were made equal above, so
    // no information is lost.
    return jpeg_encode(plan.width, plan.height, plan.grey ? 1 : 3, 88, pixels.data());
}
