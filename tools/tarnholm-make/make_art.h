// The artwork around the report, drawn in the look in force (make_style.h): the background,
// the lit menu buttons, the loading and instructions pages and the flares.
#pragma once

#include "tools/tarnholm-make/make_style.h"

#include <cstdint>
#include <vector>

// The size of a menu button and its labels, the flares' sizes.
constexpr int MENU_WIDTH = 200;
constexpr int MENU_HEIGHT = 22;
constexpr const char* MENU_LABELS[] = {"Report", "Pictures", "Credits", "Music"};
constexpr int FLARE_SIZES[] = {176, 160, 144};

// The 800 x 600 background with the unlit menu.
Picture art_background();
// Menu button index (0-3) lit, over the background at its place, MENU_WIDTH x MENU_HEIGHT.
Picture art_hilite(int index);
// The 800 x 450 pages shown while the viewer starts and under F1.
Picture art_loading();
Picture art_instructions();
// Flare index (0-2): size x size words 0xAARRGGBB, colour already scaled by alpha.
std::vector<uint32_t> art_flare(int index, int* size);
