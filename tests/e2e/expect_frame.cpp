// The expected frame, from the screen's layout as plain numbers of this file: the checks hold
// the viewer to these places, so they are not taken from the viewer's code.
#include "tests/e2e/expect_frame.h"

#include "render/image_surface.h"
#include "resources/resource_loader.h"
#include "tests/e2e/expect.h"
#include "tests/e2e/expect_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Composes the 800 x 600 picture a screenshot is held against and reads the arguments that choose
// it. prepare_expected runs the whole path: it parses the arguments, opens the archive, composes
// the frame without flares and loads the flares separately, so that a check can blend them at an
// intensity of its choosing or leave their areas out. A resource that fails to decode travels up
// as a null surface or an empty list and ends as EXPECT_ERROR. The remaining functions serve the
// report of differences: a dimmed copy of the screenshot, red marks on it and a name for the place
// of a pixel.
constexpr int BAND_TOP = 132; // the content band is (0, 132, 800, 582) of the frame
constexpr int BAND_W = 800;
constexpr int BAND_H = 450;

struct Button {
    const char* image;
    int x, y;
};
// The index is the number given with --lit, so the order matters: --lit 2 draws the third entry at
// (592, 56).
constexpr Button MENU[4] = {{"report-hilite.tga", 592, 9},
                            {"pictures-hilite.tga", 592, 33},
                            {"credits-hilite.tga", 592, 56},
                            {"music-hilite.tga", 592, 80}};
// Only region_name uses this size; draw_lit_button takes the size of the decoded image.
constexpr int BUTTON_W = 200;
constexpr int BUTTON_H = 22;

struct FlarePlace {
    const char* image;
    int x, y;
};
constexpr FlarePlace FLARES[3] = {
    {"flare1.tga", 0, 72}, {"flare2.tga", 562, 515}, {"flare3.tga", 547, 10}};

std::unique_ptr<PixelSurface> must_load_surface(const char* name) {
    auto surface = load_surface(name);
    if (!surface)
        std::fprintf(stderr, "e2e_expect: cannot decode %s from the archive\n", name);
    return surface;
}

// Copies the lit button's image to its place; false when it cannot be decoded.
bool draw_lit_button(PixelSurface& frame, int lit) {
    // lit must be 0-3 here: parse_frame_args refuses anything above 3, and compose_frame skips the
    // call for -1.
    const Button& button = MENU[lit];
    auto highlight = must_load_surface(button.image);
    if (!highlight)
        return false;
    const int w = highlight->width(), h = highlight->height();
    highlight->copy_area(frame, ScreenRect(0, 0, w, h),
                         ScreenRect(button.x, button.y, button.x + w, button.y + h));
    return true;
}

// The content band: the background's own band with the content drawn over it. Null when the
// content's image cannot be decoded.
std::unique_ptr<PixelSurface> compose_band(const PixelSurface& background, const Content& content,
                                           std::string* note) {
    auto band = PixelSurface::create(BAND_W, BAND_H, format_rgb32());
    // The band starts as background rows 132-581, so whatever the content leaves uncovered still
    // shows the background.
    background.copy_area(*band, ScreenRect(0, BAND_TOP, BAND_W, BAND_TOP + BAND_H),
                         ScreenRect(0, 0, BAND_W, BAND_H));
    auto image = must_load_surface(content.image.c_str());
    if (!image)
        return nullptr;
    const int w = image->width(), h = image->height();
    if (content.picture) {
        image->copy_area(*band, ScreenRect(0, 0, w, h), rule_picture_rect(w, h));
        *note = "picture " + content.image + " " + std::to_string(w) + "x" + std::to_string(h);
    } else {
        image->copy(*band);
        *note = "band " + content.image;
    }
    return band;
}

// The frame without the flares: the background, the lit button and the content band. Null
// when a resource is missing.
std::unique_ptr<PixelSurface> compose_frame(const Content& content, int lit, std::string* note) {
    auto background = must_load_surface("background.tga");
    if (!background)
        return nullptr;
    auto frame = PixelSurface::create(FRAME_W, FRAME_H, format_rgb32());
    background->copy(*frame);
    if (lit >= 0 && !draw_lit_button(*frame, lit))
        return nullptr;
    auto band = compose_band(*background, content, note);
    if (!band)
        return nullptr;
    // The band goes in last and replaces its rows of the frame across the full width.
    band->copy_area(*frame, ScreenRect(0, 0, BAND_W, BAND_H),
                    ScreenRect(0, BAND_TOP, BAND_W, BAND_TOP + BAND_H));
    return frame;
}

// Right and bottom are exclusive. An image 300 wide at x 562 would end at 862 and is cut to 800,
// which keeps loops over the area inside the frame's pixels.
Area clip_to_frame(int x, int y, int w, int h) {
    return {std::max(x, 0), std::max(y, 0), std::min(x + w, FRAME_W), std::min(y + h, FRAME_H)};
}

// The three flares' images with their places; empty when one cannot be decoded.
std::vector<Flare> load_flares() {
    std::vector<Flare> flares;
    for (const FlarePlace& place : FLARES) {
        const std::unique_ptr<RawImage> image = load_image(place.image);
        if (!image) {
            std::fprintf(stderr, "e2e_expect: cannot decode %s\n", place.image);
            // Flares already loaded are dropped too, so an empty list is the one sign of failure
            // that prepare_expected has to test.
            return {};
        }
        Flare flare;
        flare.x = place.x;
        flare.y = place.y;
        flare.width = image->width;
        flare.height = image->height;
        // The pixels are copied because image is freed at the end of this pass; they stay whole
        // even where area is clipped.
        flare.pixels.assign(image->pixels,
                            image->pixels + static_cast<size_t>(image->width) * image->height);
        flare.area = clip_to_frame(place.x, place.y, image->width, image->height);
        flares.push_back(std::move(flare));
    }
    return flares;
}

} // namespace

bool parse_frame_args(int argc, char** argv, FrameArgs* args) {
    if (argc < 4)
        return false;
    args->archive = argv[2];
    args->shot = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a last argument standing alone is refused before its name
        // is looked at.
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (arg == "--band" || arg == "--picture") {
            args->content.image = value;
            args->content.picture = arg == "--picture";
        } else if (arg == "--lit") {
            args->lit = std::strcmp(value, "none") == 0 ? -1 : std::atoi(value);
            if (args->lit < -1 || args->lit > 3)
                return false;
        } else if (arg == "--pulse") {
            args->fast = std::strcmp(value, "fast") == 0;
        } else if (arg == "--at") {
            char* end = nullptr;
            args->at = std::strtod(value, &end);
            // Text left over after the number is refused: "1.5s" stops at the s.
            if (*end != '\0' || args->at < 0)
                return false;
        } else if (arg == "--diff") {
            args->diff = value;
        } else {
            return false;
        }
    }
    return !args->content.image.empty();
}

int prepare_expected(int argc, char** argv, FrameArgs* args, Expected* expected) {
    // The archive has to be open before anything below loads an image from it.
    if (!parse_frame_args(argc, argv, args) || !expect_open_archive(args->archive))
        return EXPECT_USAGE;
    expected->frame = compose_frame(args->content, args->lit, &expected->note);
    expected->flares = load_flares();
    // EXPECT_MATCH is 0 and here means ready: expect_fit_command returns at once on any other
    // status.
    return expected->frame && !expected->flares.empty() ? EXPECT_MATCH : EXPECT_ERROR;
}

std::vector<uint32_t> darkened(const Picture& shot) {
    std::vector<uint32_t> out(shot.pixels.size());
    // Quarters each channel; the mask drops bits shifted in from the channel above. 0xff8040
    // becomes 0x3f2010, dim enough for the red marks to stand out.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (shot.pixels[i] >> 2) & 0x3f3f3f;
    return out;
}

// width is the row length of the marked picture, which for a fitted screen is not FRAME_W; (x, y)
// must lie inside it.
void mark(std::vector<uint32_t>& diff, int width, int x, int y) {
    diff[static_cast<size_t>(y) * width + x] = 0xff0000;
}

const char* region_name(int x, int y) {
    if (y >= BAND_TOP && y < BAND_TOP + BAND_H)
        return "content band";
    for (const Button& button : MENU)
        if (x >= button.x && x < button.x + BUTTON_W && y >= button.y && y < button.y + BUTTON_H)
            return button.image;
    return "background";
}
