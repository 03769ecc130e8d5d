// The application icon (icon group 120): a 32 x 32 picture shown on the display window and on
// the dialogs.
#pragma once

#include <cstdint>

constexpr int APP_ICON_RESOURCE = 120;
constexpr int APP_ICON_SIZE = 32;

// APP_ICON_SIZE x APP_ICON_SIZE pixels, rows top to bottom, each the word 0xAARRGGBB. Painted
// on the first call; the pixels live as long as the process.
const uint32_t* app_icon_pixels();
