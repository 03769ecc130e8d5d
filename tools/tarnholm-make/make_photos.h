// The gallery's photographs: each picture fitted so that the viewer shows it whole and
// undistorted in its 800 x 450 content band, and coded as the JPEG the archive stores.
#pragma once

#include "tools/tarnholm-make/make_image.h"

#include <cstdint>
#include <vector>

// Where a picture of width x height (upright) goes. Fitted: exactly 800 wide and at most 450
// high, or exactly 450 high and at most 800 wide, both sides even, the aspect kept to within
// a pixel. A picture that would need more than twice its size is drawn at twice its size
// centred on an 800 x 450 piece of the content band instead (on_band set, at x, y).
struct GalleryFit {
    int width = 0, height = 0; // the picture as drawn
    bool on_band = false;
    int x = 0, y = 0; // its top-left corner on the band when on_band
};
GalleryFit photos_fit(int width, int height);

// The JPEG (quality 90) of the upright picture fitted by photos_fit; band holds the 800 x 450
// words 0x00RRGGBB of the content band. Grey pictures stay grey unless drawn on the band.
std::vector<uint8_t> photos_gallery_jpeg(const Image8& picture, const std::vector<uint32_t>& band);
