// The frame the viewer must show for a section, composed here from the archive's images by
// the screen's own layout: background, lit menu button, content band and three flares.
#pragma once

#include "platform/ptc.h"
#include "tests/e2e/expect_ppm.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int FRAME_W = 800;
constexpr int FRAME_H = 600;
constexpr uint32_t RGB_MASK = 0x00ffffff;

// What the content band shows: a whole image copied over the band (instructions, credits,
// music, report pages) or a gallery picture in its rectangle.
struct Content {
    std::string image;
    bool picture = false;
};

// The options of the frame and fit commands.
struct FrameArgs {
    const char* archive = nullptr;
    const char* shot = nullptr;
    Content content;
    int lit = -1; // the lit menu button 0-3, -1 for none
    bool fast = false;
    double at = -1; // the main loop's time the flares pulse at, in seconds; < 0: any time
    const char* diff = nullptr;
};

struct Area {
    int left, top, right, bottom; // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A flare's image where the frame shows it.
struct Flare {
    int x = 0, y = 0;             // where its top-left corner is drawn
    int width = 0, height = 0;    // its image's size
    std::vector<uint32_t> pixels; // 0xAARRGGBB, colour premultiplied, rows top to bottom
    Area area = {0, 0, 0, 0};     // the part of it inside the frame
    // Its pixel over frame pixel (fx, fy), which must lie in area.
    uint32_t at(int fx, int fy) const {
        return pixels[static_cast<size_t>(fy - y) * width + (fx - x)];
    }
};

// The frame that the arguments describe, with the flares over it.
struct Expected {
    std::unique_ptr<PixelSurface> frame; // without the flares, FRAME_W x FRAME_H
    std::vector<Flare> flares;
    std::string note; // what the content band shows
};

// Reads argv[2...] of the frame and fit commands; false when they are not usable.
bool parse_frame_args(int argc, char** argv, FrameArgs* args);
// EXPECT_MATCH when the arguments make an expected frame from their archive; otherwise the
// command's status: EXPECT_USAGE, or EXPECT_ERROR for a resource the archive cannot give.
int prepare_expected(int argc, char** argv, FrameArgs* args, Expected* expected);

// A darkened copy of the screenshot, on which mark() shows the differing pixels.
std::vector<uint32_t> darkened(const Picture& shot);
// Marks a differing pixel bright red.
void mark(std::vector<uint32_t>& diff, int width, int x, int y);
// What the screen shows at (x, y) of the frame: a menu button's image name, "content band" or
// "background".
const char* region_name(int x, int y);
