// The sample report: every resource the viewer reads, made here from nothing but code, the
// DejaVu fonts and fixed seeds, so each build writes the same archive.
#pragma once

#include "tools/mkreport/picture.h"
#include "tools/vsk/pak_writer.h"
#include "tools/xm/xm_writer.h"

#include <string>
#include <vector>

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int BAND_TOP = 132; // the content band (0, 132)-(800, 582)
constexpr int BAND_HEIGHT = 450;
constexpr int MENU_X = 592;
constexpr int MENU_WIDTH = 200;
constexpr int MENU_HEIGHT = 22;
constexpr int MENU_Y[4] = {9, 33, 56, 80};
constexpr const char* MENU_LABELS[4] = {"Report", "Pictures", "Credits", "Music"};
constexpr const char* MENU_NAMES[4] = {"report-hilite.tga", "pictures-hilite.tga",
                                       "credits-hilite.tga", "music-hilite.tga"};
constexpr int FLARE_SIZES[3] = {176, 160, 144};
constexpr int PHOTO_COUNT = 38;
constexpr int PAGE_COUNT = 11;

constexpr const char* SONG_NAMES[3] = {"brimel ^ velwarden - eternal hate.xm", "kav_dot.xm",
                                       "sekrit.dat"};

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
