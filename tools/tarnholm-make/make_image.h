// Photographs read for a report: JPEG (libjpeg, scaled down while decoding when the picture
// is to be made smaller) and PNG (stb_image), turned upright by their EXIF orientation, and
// resized with stb_image_resize. Failures come back as null results with a reason.
#pragma once

#include "tools/draw/picture.h"

#include <cstdint>
#include <string>
#include <vector>

// 8-bit pixels, rows top to bottom: one byte per pixel when grey, else red, green, blue.
struct Image8 {
    int width = 0;
    int height = 0;
    int channels = 0; // 1 or 3
    std::vector<uint8_t> px;
};

// The picture decoded and upright, at least box_w x box_h where its fit into that box (its
// aspect kept) asks for it, and never smaller than that fit: a large JPEG is decoded at a
// fraction of its size. False (reason in *why) when it cannot be decoded.
bool image_decode(const std::vector<uint8_t>& bytes, int box_w, int box_h, Image8* image,
                  std::string* why);
// The image resampled to width x height (a filter suited to shrinking or growing, in linear
// light); the same image when the size is already that.
Image8 image_resize(const Image8& image, int width, int height);
// The image in the drawing library's colours.
Picture image_to_picture(const Image8& image);
// Words 0x00RRGGBB for the JPEG writer (grey in all three).
std::vector<uint32_t> image_words(const Image8& image);
