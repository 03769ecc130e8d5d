// Where things sit on the 800 x 600 screen: its size, the content band, the menu's buttons and
// the flares. The one home of these numbers; render/ and every folder above it include this
// header, and tarnholm-make draws the report's images to fit them.
#pragma once

#include "resources/report_contents.h"

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
// The content band, (0, 132, 800, 582) of the screen, and the size of every surface that
// holds a section's content.
constexpr int CONTENT_TOP = 132;
constexpr int CONTENT_WIDTH = 800;
constexpr int CONTENT_HEIGHT = 450;
constexpr int CONTENT_BOTTOM = CONTENT_TOP + CONTENT_HEIGHT;

// A top-left corner on the screen.
struct ScreenPlace {
    int x, y;
};
// Where each menu entry's highlight is drawn, at its own size; indexed by section.
constexpr ScreenPlace MENU_PLACES[MENU_SIZE] = {{592, 9}, {592, 33}, {592, 56}, {592, 80}};
// Where each flare's sprite is drawn.
constexpr ScreenPlace FLARE_SPOTS[FLARE_COUNT] = {{0, 72}, {562, 515}, {547, 10}};
