// The two rules the frame checks work out for themselves rather than take from the viewer:
// where a picture lands in the 800 x 450 content band, and a flare pixel blended at an
// intensity. tests/e2e/expect_rules_test.cpp holds them against the viewer's own.
#pragma once

#include "platform/ptc.h"

#include <cstdint>

// The rectangle of the content band a w x h picture is copied into: centred on the band's
// middle row when 800 wide, else on its middle column when 450 high, else the whole band.
// Halves are rounded down, so an odd height or width loses a row or column.
ScreenRect rule_picture_rect(int w, int h);

// The destination pixel after the flare pixel (premultiplied 0xAARRGGBB) is blended over it
// at intensity k (0-255): about flare x k / 255 + destination x (1 - alpha x k / 255^2), to
// the bit. All four bytes are blended, alpha included.
uint32_t rule_flare_blend(uint32_t flare, uint32_t destination, int k);
