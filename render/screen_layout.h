// Where things sit on the 800 x 600 screen: its size, the content band and the flares. The one
// home of these numbers; render/ and every folder above it include this header.
#pragma once

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
// The content band, (0, 132, 800, 582) of the screen, and the size of every surface that
// holds a section's content.
constexpr int CONTENT_TOP = 132;
constexpr int CONTENT_WIDTH = 800;
constexpr int CONTENT_HEIGHT = 450;
constexpr int CONTENT_BOTTOM = CONTENT_TOP + CONTENT_HEIGHT;

constexpr int FLARE_COUNT = 3;
struct FlareSpot {
    const char* image; // the sprite's resource
    int x, y;          // its top-left corner on the screen
};
constexpr FlareSpot FLARE_SPOTS[FLARE_COUNT] = {
    {"flare1.tga", 0, 72},
    {"flare2.tga", 562, 515},
    {"flare3.tga", 547, 10},
};
