// Runs the whole viewer in this process, headless: the real WinMain with SDL's dummy video
// driver, scripted dialogs, recorded music calls and a content set written under data/ in a
// fresh folder. Keys are queued from the frame observer after chosen frames; every presented
// frame is kept for the assertions.
#pragma once

#include "app/command_line.h"
#include "app/config_dialog.h"
#include "app/main_loop.h"
#include "app/screen.h"
#include "app/songs.h"
#include "app/winmain.h"
#include "pak/pak.h"
#include "platform/ptc.h"
#include "render/flares.h"
#include "sections/gallery.h"
#include "sections/report.h"
#include "tests/app/content_set.h"
#include "tests/support/recording_fmod.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The content set's sizes and places.
constexpr int FLARE_SIZE = 16;
constexpr int FLARE_X[3] = {0, 562, 547};
constexpr int FLARE_Y[3] = {72, 515, 10};
struct HighlightImage {
    const char* name;
    int w, h; // each of its own size
};
constexpr HighlightImage HIGHLIGHTS[MENU_SIZE] = {
    {"report-hilite.tga", 180, 20},
    {"pictures-hilite.tga", 170, 21},
    {"credits-hilite.tga", 160, 22},
    {"music-hilite.tga", 150, 20},
};
constexpr int MENU_X = 592;
constexpr int MENU_Y[MENU_SIZE] = {9, 33, 56, 80};
// The background: one colour around the content band, another inside it, so a clear that
// copies the wrong rows shows.
constexpr uint32_t BACKGROUND_OUTSIDE = 0xff406080;
constexpr uint32_t BACKGROUND_BAND = 0xff608040;
// Pictures written by the full set: number -> width x height.
struct PictureSize {
    int number, w, h;
};
const std::vector<PictureSize> PICTURES = {
    {1, 800, 450}, {2, 800, 450}, {3, 800, 300}, {4, 640, 480},
    {5, 600, 450}, {6, 320, 240}, {7, 800, 450}, {38, 400, 450},
};
const char* const SONG_NAMES[3] = {"brimel ^ velwarden - eternal hate.xm", "kav_dot.xm",
                                   "sekrit.dat"};

inline std::string song_bytes(int index) {
    return std::string("song bytes of ") + SONG_NAMES[index];
}

inline void write_background() {
    std::filesystem::create_directories("data");
    std::vector<uint32_t> pixels(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            pixels[y * 800 + x] = y >= 132 && y < 582 ? BACKGROUND_BAND : BACKGROUND_OUTSIDE;
    write_file(content_path("background.tga"), tga_encode(800, 600, 32, pixels.data()));
}

// Every resource of the viewer; names in skip are left out.
inline void write_content_set(const std::vector<std::string>& skip = {}) {
    auto wanted = [&](const std::string& name) {
        return std::find(skip.begin(), skip.end(), name) == skip.end();
    };
    std::filesystem::create_directories("data");
    if (wanted("background.tga"))
        write_background();
    for (const char* name : {"loading.tga", "music.tga", "instructions.tga", "credits.tga"})
        if (wanted(name))
            write_solid_tga(name, 800, 450);
    for (int n = 1; n <= 3; ++n) {
        std::string name = "flare" + std::to_string(n) + ".tga";
        if (wanted(name))
            write_solid_tga(name, FLARE_SIZE, FLARE_SIZE);
    }
    for (const HighlightImage& h : HIGHLIGHTS)
        if (wanted(h.name))
            write_solid_tga(h.name, h.w, h.h);
    for (int n = 1; n <= REPORT_PAGE_COUNT; ++n)
        if (wanted(page_name(n)))
            write_solid_tga(page_name(n), 800, 450);
    for (const PictureSize& p : PICTURES)
        if (wanted(picture_name(p.number)))
            write_solid_jpeg(picture_name(p.number), p.w, p.h);
    for (int i = 0; i < 3; ++i)
        if (wanted(SONG_NAMES[i]))
            write_file(content_path(SONG_NAMES[i]), song_bytes(i));
}

using Frame = std::vector<uint32_t>; // 800 x 600 presented pixels

inline uint32_t pixel(const Frame& frame, int x, int y) {
    return frame[static_cast<size_t>(y) * 800 + x];
}

// Points of the content band (frame coordinates) clear of the flares.
inline std::vector<std::pair<int, int>> band_points() {
    return {{5, 140}, {399, 356}, {795, 140}, {5, 575}, {795, 575}, {200, 300}, {700, 450}};
}

// The whole band shows one colour (exactly, or within tolerance for JPEG pictures).
inline ::testing::AssertionResult band_is(const Frame& frame, uint32_t colour, int tolerance = 0) {
    for (auto [x, y] : band_points())
        if (!colour_near(pixel(frame, x, y), colour, tolerance))
            return ::testing::AssertionFailure()
                   << "band at (" << x << ", " << y << ") is " << std::hex
                   << rgb(pixel(frame, x, y)) << ", expected " << rgb(colour);
    return ::testing::AssertionSuccess();
}

// The band shows an image of this name (a page, the instructions, credits or music).
inline ::testing::AssertionResult band_shows(const Frame& frame, const std::string& name) {
    return band_is(frame, content_colour(name));
}

// The menu entry that is lit in this frame, SECTION_HELP when none; -2 when the menu area
// shows something that is neither a highlight nor the background.
inline int lit_entry(const Frame& frame) {
    int lit = SECTION_HELP;
    for (int i = 0; i < MENU_SIZE; ++i) {
        uint32_t p = rgb(pixel(frame, MENU_X + 2, MENU_Y[i] + 2));
        if (p == rgb(content_colour(HIGHLIGHTS[i].name)))
            lit = lit == SECTION_HELP ? i : -2;
        else if (p != rgb(BACKGROUND_OUTSIDE))
            return -2;
    }
    return lit;
}

// Puts every subsystem the viewer touches back in its start state.
inline void reset_viewer_state() {
    ptc_set_frame_observer(nullptr, nullptr);
    gallery_reset();
    report_release();
    flares_release();
    screen_release_all();
    main_loop_set_start_sections();
    main_loop_clear_quit();
    config_set_fullscreen(true);
    pak_shutdown();
    cmdline_reset_archive_name();
}

inline void queue_key(int code) {
    ptc_queue_key(KeyEvent(code, false, false, false));
}

// Keys given one per frame from frame 1 on: the first leaves the instructions screen.
inline std::map<int, std::vector<int>> one_per_frame(const std::vector<int>& keys) {
    std::map<int, std::vector<int>> script;
    for (size_t i = 0; i < keys.size(); ++i)
        script[static_cast<int>(i) + 1] = {keys[i]};
    return script;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_headless_sdl();
        reset_viewer_state();
        write_content_set();
    }
    void TearDown() override { reset_viewer_state(); }

    // Runs program (WinMain unless set) with the Configuration dialog answering Run. After frame k
    // is presented (frame 0 is the loading screen) the keys of script[k] are queued; after the last
    // scripted frame Escape is queued once, unless end_with_escape is false. A run that goes
    // past frame_limit frames is ended with a "quit" error and fails the test.
    int run(std::map<int, std::vector<int>> keys, bool end_with_escape = true) {
        if (answer_run)
            dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_RUN)});
        script = std::move(keys);
        escape_at_end = end_with_escape;
        escape_sent = false;
        frames.clear();
        sections.clear();
        ptc_set_frame_observer(&ViewerTest::observe, this);
        int status = program();
        ptc_set_frame_observer(nullptr, nullptr);
        return status;
    }

    // The section shown in each presented frame (frame 0, the loading screen, reads -1).
    std::vector<int> sections;

    // Called after every presented frame, before the scripted keys; may queue keys or throw.
    std::function<void(int index, const PixelSurface& presented)> on_frame;

    std::function<int()> program = [] { return WinMain(nullptr, nullptr, nullptr, 0); };
    TempDir dir{true};
    RecordingFmod music;
    ScriptedDialogs dialogs;
    bool answer_run = true; // false when a test gives its own dialog script
    std::vector<Frame> frames;
    std::map<int, std::vector<int>> script;
    bool escape_at_end = true;
    bool escape_sent = false;
    int frame_limit = 60;

private:
    static void observe(const PixelSurface& presented, void* context) {
        auto* self = static_cast<ViewerTest*>(context);
        const uint32_t* pixels = presented.pixels();
        self->frames.emplace_back(pixels, pixels + static_cast<size_t>(presented.width()) *
                                                       presented.height());
        self->sections.push_back(main_loop_current_section());
        int index = static_cast<int>(self->frames.size()) - 1;
        if (self->on_frame)
            self->on_frame(index, presented);
        if (auto keys = self->script.find(index); keys != self->script.end()) {
            for (int code : keys->second)
                queue_key(code);
        } else if (self->escape_at_end && !self->escape_sent &&
                   (self->script.empty() || index > self->script.rbegin()->first)) {
            queue_key(KEY_ESCAPE);
            self->escape_sent = true;
        }
        if (index >= self->frame_limit) {
            ADD_FAILURE() << "the viewer was still running after " << index << " frames";
            throw ptc::DynamicError("quit");
        }
    }
};
