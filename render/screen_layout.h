// Where things sit on the 800 x 600 screen: its size, the content band, the gallery's picture,
// the menu's buttons and the flares. The one home of these numbers; render/ and every folder above
// it include this header, and tarnholm-make draws the report's images to fit them.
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
// A rectangle of the content band: left and top inclusive, right and bottom exclusive.
struct ContentBox {
    int left, top, right, bottom;
};
// Where the gallery shows a picture of w x h on the content band: centred vertically when it is
// as wide as the band (whatever its height), else centred horizontally when it is as high,
// else stretched over the whole band.
constexpr ContentBox gallery_place(int w, int h) {
    constexpr int middle_x = CONTENT_WIDTH / 2;
    constexpr int middle_y = CONTENT_HEIGHT / 2;
    if (w == CONTENT_WIDTH)
        return {0, middle_y - h / 2, CONTENT_WIDTH, middle_y + h / 2};
    if (h == CONTENT_HEIGHT)
        return {middle_x - w / 2, 0, middle_x + w / 2, CONTENT_HEIGHT};
    return {0, 0, CONTENT_WIDTH, CONTENT_HEIGHT};
}

// Where each flare's sprite is drawn.
constexpr ScreenPlace FLARE_SPOTS[FLARE_COUNT] = {{0, 72}, {562, 515}, {547, 10}};
