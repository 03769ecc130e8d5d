// Content made by the tests: solid-colour Targa images and small JPEG pictures written as
// loose files under data/, each image a different colour, so a frame shows where it came from.
#pragma once

#include "tests/support/test_support.h"
#include "tools/imagefile/image_write.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// A colour of its own for every resource name, opaque, with no byte of 0 or 1 (the blends
// treat those specially) and far enough apart to tell after JPEG coding.
inline uint32_t content_colour(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    uint32_t r = 0x20 + (hash & 0x7) * 0x1c;
    uint32_t g = 0x20 + ((hash >> 3) & 0x7) * 0x1c;
    uint32_t b = 0x20 + ((hash >> 6) & 0x7) * 0x1c;
    return 0xff000000u | r << 16 | g << 8 | b;
}

inline std::string content_path(const std::string& name) {
    return "data/" + name;
}

inline void write_solid_tga(const std::string& name, int width, int height, uint32_t colour) {
    std::filesystem::create_directories("data");
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
    write_file(content_path(name), tga_encode(width, height, 32, pixels.data()));
}

inline void write_solid_tga(const std::string& name, int width, int height) {
    write_solid_tga(name, width, height, content_colour(name));
}

inline void write_solid_jpeg(const std::string& name, int width, int height, uint32_t colour) {
    std::filesystem::create_directories("data");
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour & 0xffffff);
    write_file(content_path(name), jpeg_encode(width, height, 3, 95, pixels.data()));
}

inline void write_solid_jpeg(const std::string& name, int width, int height) {
    write_solid_jpeg(name, width, height, content_colour(name));
}

// A picture whose colour changes along both axes, so a copy that is off by a row or a column
// shows.
inline void write_gradient_jpeg(const std::string& name, int width, int height) {
    std::filesystem::create_directories("data");
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>((x * 255 / width) << 16 | (y * 255 / height) << 8 | 0x80);
    write_file(content_path(name), jpeg_encode(width, height, 3, 95, pixels.data()));
}

inline std::string page_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "page%02d.tga", number);
    return name;
}

inline std::string picture_name(int number) {
    return std::to_string(number) + ".jpg";
}

// The red, green and blue of two pixels differ by at most tolerance in every channel.
inline bool colour_near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xff);
        int cb = static_cast<int>((b >> shift) & 0xff);
        if (ca - cb > tolerance || cb - ca > tolerance)
            return false;
    }
    return true;
}

inline uint32_t rgb(uint32_t pixel) {
    return pixel & 0xffffff;
}
