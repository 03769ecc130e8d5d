// The sample report: every resource the viewer reads, made here from nothing but code, the
// DejaVu fonts and fixed seeds, so each build writes the same archive.
#pragma once

#include "app/layout.h"
#include "sections/gallery.h"
#include "sections/report.h"
#include "tools/mkreport/picture.h"
#include "tools/vsk/pak_writer.h"
#include "tools/xm/xm_writer.h"

#include <string>
#include <vector>

// The sample's own art: the size of a menu button and its labels, the flares' sizes.
constexpr int MENU_WIDTH = 200;
constexpr int MENU_HEIGHT = 22;
constexpr const char* MENU_LABELS[MENU_SIZE] = {"Report", "Pictures", "Credits", "Music"};
constexpr int FLARE_SIZES[FLARE_COUNT] = {176, 160, 144};

// The scenes the photographs and the report's illustrations are drawn from.
enum class Scene {
    HallAtDusk,
    Starfield,
    BigScreen,
    LightTrails,
    Mountains,
    Plasma,
    Desks,
    Lasers,
    LakeNight,
    Fractal,
    Tunnel,
    Bokeh,
    Sunrise,
    RoadHome,
    Crowd,
};

// A picture of the scene at any size; seed and variant change the details and colours.
Picture scene_picture(Scene scene, int width, int height, uint32_t seed, int variant);

struct PhotoPlan {
    Scene scene;
    int width, height;
    int variant;
    bool grey;
};
// What photograph n (1-38) shows and its size.
PhotoPlan sample_photo_plan(int n);
// The JPEG bytes of photograph n (1-38).
std::vector<uint8_t> sample_photo(int n);

// The artwork: the 800 x 600 background, a lit menu button (index 0-3), the 800 x 450 pages
// and the flares (index 0-2, 32-bit with premultiplied colour), as pictures before encoding.
Picture sample_background();
Picture sample_hilite(int index);
Picture sample_loading();
Picture sample_instructions();
Picture sample_credits();
Picture sample_music_page();
Picture sample_report_page(int n); // 1-11
// 0xAARRGGBB words, size x size, colour already scaled by alpha.
std::vector<uint32_t> sample_flare(int index, int* size);

// The three songs as modules (index 0-2: song 1, song 2, the hidden song).
XmModule sample_song(int index);

// Every entry of the archive, in the order the viewer loads them; fonts from font_dir.
// Empty with a reason in *error when the fonts cannot be opened.
std::vector<PakSourceEntry> sample_report_entries(const std::string& font_dir, std::string* error);
