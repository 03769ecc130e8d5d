// The icon: a tower on a small island in a dark lake, under a night sky lit by a flare.
#include "platform/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t pack(Rgb c) {
    const auto byte = [](double v) {
        return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5) & 0xffu;
    };
    return 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

constexpr int HORIZON = 22;            // first row of the lake
constexpr double FLARE_X = 23.0;       // centre of the flare
constexpr double FLARE_Y = 8.0;        //
constexpr Rgb SKY_TOP = {10, 12, 46};  // deep night blue
constexpr Rgb SKY_LOW = {88, 34, 96};  // dusk purple at the horizon
constexpr Rgb LAKE = {8, 22, 52};      // dark water
constexpr Rgb GLOW = {255, 186, 96};   // the flare's warm light
constexpr Rgb CORE = {255, 250, 230};  // the flare's white centre
constexpr Rgb STONE = {18, 14, 26};    // the tower and the island
constexpr Rgb WINDOW = {255, 214, 90}; // the lit window
constexpr Rgb OUTLINE = {4, 4, 12};    // the icon's one-pixel frame

// Light of the flare at a point: 1 at its centre, fading out at a radius of 11 pixels.
double flare_light(double x, double y) {
    const double d = std::hypot(x - FLARE_X, y - FLARE_Y);
    const double glow = std::max(0.0, 1.0 - d / 11.0);
    // The four rays of a lens flare along the axes.
    const double ray =
        std::max(0.0, 1.0 - std::min(std::fabs(x - FLARE_X), std::fabs(y - FLARE_Y)));
    return std::min(1.0, glow * glow + ray * std::max(0.0, 1.0 - d / 9.0) * 0.8);
}

Rgb sky(int x, int y) {
    Rgb c = mix(SKY_TOP, SKY_LOW, y / double(HORIZON - 1));
    const double light = flare_light(x + 0.5, y + 0.5);
    c = mix(c, GLOW, light);
    if (std::hypot(x + 0.5 - FLARE_X, y + 0.5 - FLARE_Y) < 2.2)
        c = CORE;
    return c;
}

Rgb lake(int x, int y) {
    Rgb c = LAKE;
    // A rippled reflection of the flare: every other row, a little shifted.
    const int mirrored = 2 * HORIZON - 1 - y;
    const double shift = (y % 2 == 0) ? 0.8 : -0.8;
    const double light = flare_light(x + 0.5 + shift, mirrored + 0.5) * (y % 2 == 0 ? 0.7 : 0.35);
    return mix(c, GLOW, light);
}

bool is_island(int x, int y) {
    const double dx = (x + 0.5 - 11.5) / 8.0, dy = (y + 0.5 - HORIZON) / 2.2;
    return y >= HORIZON - 1 && dx * dx + dy * dy <= 1.0;
}

bool is_tower(int x, int y) {
    if (x >= 8 && x <= 14 && y >= 9 && y < HORIZON)
        return true;
    // Battlements: three merlons over the wall.
    return y >= 7 && y <= 8 && (x == 8 || x == 9 || x == 11 || x == 13 || x == 14);
}

// A lit arrow slit in the middle of the tower.
bool is_window(int x, int y) {
    return x == 11 && y >= 12 && y <= 15;
}

uint32_t paint(int x, int y) {
    if (x == 0 || y == 0 || x == APP_ICON_SIZE - 1 || y == APP_ICON_SIZE - 1)
        return pack(OUTLINE);
    if (is_window(x, y))
        return pack(WINDOW);
    if (is_tower(x, y) || is_island(x, y))
        return pack(STONE);
    return pack(y < HORIZON ? sky(x, y) : lake(x, y));
}

} // namespace

const uint32_t* app_icon_pixels() {
    static uint32_t pixels[APP_ICON_SIZE * APP_ICON_SIZE];
    static bool painted = false;
    if (!painted) {
        for (int y = 0; y < APP_ICON_SIZE; ++y)
            for (int x = 0; x < APP_ICON_SIZE; ++x)
                pixels[y * APP_ICON_SIZE + x] = paint(x, y);
        painted = true;
    }
    return pixels;
}
