// What a report archive holds: the name of every entry the viewer reads, the name formats and
// counts of the report's pages and the gallery's photographs, and the songs. The viewer's
// layers and tarnholm-make learn every name here; where an entry sits on the screen is
// render/screen_layout.h's. The entries are listed in the order start-up reads them, which is
// the order tarnholm-make writes them in.
#pragma once

// The sections; 0 to 3 are also the menu's entries, top to bottom.
constexpr int SECTION_HELP = -1;
constexpr int SECTION_REPORT = 0;
constexpr int SECTION_PICTURES = 1;
constexpr int SECTION_CREDITS = 2;
constexpr int SECTION_MUSIC = 3;
constexpr int MENU_SIZE = 4;

// The screen behind everything, with the menu's unlit buttons.
constexpr const char* BACKGROUND_IMAGE = "background.tga";

// The flares' sprites.
constexpr int FLARE_COUNT = 3;
constexpr const char* FLARE_IMAGES[FLARE_COUNT] = {"flare1.tga", "flare2.tga", "flare3.tga"};

// The content band while start-up loads the rest.
constexpr const char* LOADING_IMAGE = "loading.tga";

// The lit button of each menu entry, indexed by section, and the order they are read in.
constexpr const char* MENU_HIGHLIGHT_IMAGES[MENU_SIZE] = {
    "report-hilite.tga",
    "pictures-hilite.tga",
    "credits-hilite.tga",
    "music-hilite.tga",
};
constexpr int MENU_LOAD_ORDER[MENU_SIZE] = {SECTION_PICTURES, SECTION_REPORT, SECTION_MUSIC,
                                            SECTION_CREDITS};

// The content band of the music page.
constexpr const char* MUSIC_IMAGE = "music.tga";

constexpr int SONG_COUNT = 3;
// Songs 1 and 2, and the hidden third, which is handed over like the others.
constexpr const char* SONG_RESOURCES[SONG_COUNT] = {"brimel ^ velwarden - eternal hate.xm",
                                                    "kav_dot.xm", "sekrit.dat"};

// The report's pages: page n (1-11) is "page01.tga" to "page11.tga".
constexpr int REPORT_PAGE_COUNT = 11;
constexpr const char* REPORT_PAGE_NAME_FORMAT = "page%02d.tga";

// The content band of the instructions and of the credits.
constexpr const char* INSTRUCTIONS_IMAGE = "instructions.tga";
constexpr const char* CREDITS_IMAGE = "credits.tga";

// The gallery's photographs, read as they are shown: picture n (1-38) is "1.jpg" to "38.jpg".
constexpr int GALLERY_SIZE = 38;
constexpr const char* GALLERY_NAME_FORMAT = "%d.jpg";
