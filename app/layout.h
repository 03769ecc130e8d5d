// The shell's fixed resources and places: the images it loads by name, the menu's highlight
// images with their places, and the songs' resources. The one home of these names; the
// sample report's generator includes it too.
#pragma once

#include "render/screen_layout.h"

constexpr const char* BACKGROUND_IMAGE = "background.tga";
constexpr const char* LOADING_IMAGE = "loading.tga";
constexpr const char* MUSIC_IMAGE = "music.tga";
constexpr const char* INSTRUCTIONS_IMAGE = "instructions.tga";
constexpr const char* CREDITS_IMAGE = "credits.tga";

// The sections; 0 to 3 are also the menu's entries, top to bottom.
constexpr int SECTION_HELP = -1;
constexpr int SECTION_REPORT = 0;
constexpr int SECTION_PICTURES = 1;
constexpr int SECTION_CREDITS = 2;
constexpr int SECTION_MUSIC = 3;
constexpr int MENU_SIZE = 4;

struct MenuPlace {
    const char* highlight; // the lit button's image, drawn at its own size
    int x, y;              // its top-left corner on the screen
};
// Indexed by section.
constexpr MenuPlace MENU_PLACES[MENU_SIZE] = {
    {"report-hilite.tga", 592, 9},
    {"pictures-hilite.tga", 592, 33},
    {"credits-hilite.tga", 592, 56},
    {"music-hilite.tga", 592, 80},
};
// The order start-up loads the highlights in.
constexpr int MENU_LOAD_ORDER[MENU_SIZE] = {SECTION_PICTURES, SECTION_REPORT, SECTION_MUSIC,
                                            SECTION_CREDITS};

constexpr int SONG_COUNT = 3;
// Songs 1 and 2, and the hidden third, which is handed over like the others.
constexpr const char* SONG_RESOURCES[SONG_COUNT] = {"brimel ^ velwarden - eternal hate.xm",
                                                    "kav_dot.xm", "sekrit.dat"};
