// Photographs read for a report: JPEG (libjpeg, scaled down while decoding when the picture
// is to be made smaller) and PNG (stb_image), told apart by their signatures, turned upright
// by their EXIF orientation, and resized with stb_image_resize. What a picture takes to decode
// is known from its header before any pixel is allocated. Failures come back as null results
// with a reason.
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

// The most pixels a picture may have, and the most memory decoding one may take.
constexpr uint64_t IMAGE_PIXEL_LIMIT = 100'000'000;
constexpr uint64_t IMAGE_MEMORY_LIMIT = uint64_t{1} << 30;
// The most scans a JPEG may have: a handful make a progressive picture, thousands only make
// the decoder go over the picture again and again.
constexpr int IMAGE_SCAN_LIMIT = 100;
// The reason given when the memory for a picture cannot be had.
constexpr const char* IMAGE_OUT_OF_MEMORY = "not enough memory to decode it";

// What a picture's header says: its size as stored, and the memory (in bytes, the picture's
// file not counted) that decoding it into box_w x box_h takes at most.
struct ImageProbe {
    int width = 0;
    int height = 0;
    uint64_t memory = 0;
};
// Reads the header. False (reason in *why) when the bytes are neither a JPEG nor a PNG by
// their signature, when the header cannot be read, or when the picture has more than
// IMAGE_PIXEL_LIMIT pixels or would need more than IMAGE_MEMORY_LIMIT.
bool image_probe(const std::vector<uint8_t>& bytes, int box_w, int box_h, ImageProbe* probe,
                 std::string* why);
// The picture decoded and upright, at least box_w x box_h where its fit into that box (its
// aspect kept) asks for it, and never smaller than that fit: a large JPEG is decoded at a
// fraction of its size. False (reason in *why) when image_probe refuses it, when it cannot be
// decoded, or when memory runs out (IMAGE_OUT_OF_MEMORY). libjpeg's warnings about bytes it
// skips without harm are accepted; every other one refuses the picture as damaged.
bool image_decode(const std::vector<uint8_t>& bytes, int box_w, int box_h, Image8* image,
                  std::string* why);
// The image resampled to width x height (a filter suited to shrinking or growing, in linear
// light); the same image when the size is already that.
Image8 image_resize(const Image8& image, int width, int height);
// The image in the drawing library's colours.
Picture image_to_picture(const Image8& image);
// Words 0x00RRGGBB for the JPEG writer (grey in all three).
std::vector<uint32_t> image_words(const Image8& image);
