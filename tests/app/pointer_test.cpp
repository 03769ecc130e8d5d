// The pointer as keys: which keys a press or the wheel gives from each section, and the whole
// viewer driven by pushed pointer events at several window sizes.
#include "app/pointer.h"
#include "tests/app/viewer_harness.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class PointerKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_viewer_state();
        write_content_set();
        ASSERT_TRUE(pak_init(nullptr, "data/"));
        menu_load();
    }
    void TearDown() override { reset_viewer_state(); }

    TempDir dir{true};
};

struct PointerCase {
    const char* what;
    PointerEvent action;
    int section, remembered;
    std::vector<int> keys;
};

PointerEvent press(int x, int y) {
    return PointerEvent{PointerEvent::PRESS, x, y};
}

// The content set's buttons: report (592, 9) 180 x 20, pictures (592, 33) 170 x 21, credits
// (592, 56) 160 x 22, music (592, 80) 150 x 20.
TEST_F(PointerKeysTest, EachActionGivesTheKeysOfTheSameMove) {
    const PointerCase cases[] = {
        {"music from the report",
         press(600, 85),
         SECTION_REPORT,
         SECTION_REPORT,
         {KEY_DOWN, KEY_DOWN, KEY_DOWN}},
        {"report from the credits",
         press(771, 9),
         SECTION_CREDITS,
         SECTION_REPORT,
         {KEY_UP, KEY_UP}},
        {"the section on show", press(592, 99), SECTION_MUSIC, SECTION_REPORT, {}},
        {"pictures from the instructions",
         press(700, 40),
         SECTION_HELP,
         SECTION_REPORT,
         {KEY_ENTER, KEY_DOWN}},
        {"credits from the instructions, music remembered",
         press(700, 60),
         SECTION_HELP,
         SECTION_MUSIC,
         {KEY_ENTER, KEY_UP}},
        {"the remembered section from the instructions",
         press(600, 12),
         SECTION_HELP,
         SECTION_REPORT,
         {KEY_ENTER}},
        {"past the music button's own width", press(742, 85), SECTION_REPORT, SECTION_REPORT, {}},
        {"between two buttons", press(600, 30), SECTION_REPORT, SECTION_REPORT, {}},
        {"right half of the band", press(400, 300), SECTION_PICTURES, SECTION_REPORT, {KEY_RIGHT}},
        {"left half of the band", press(399, 300), SECTION_PICTURES, SECTION_REPORT, {KEY_LEFT}},
        {"band's first row", press(799, 132), SECTION_REPORT, SECTION_REPORT, {KEY_RIGHT}},
        {"band's last row", press(0, 581), SECTION_REPORT, SECTION_REPORT, {KEY_LEFT}},
        {"above the band", press(100, 131), SECTION_REPORT, SECTION_REPORT, {}},
        {"below the band", press(700, 582), SECTION_REPORT, SECTION_REPORT, {}},
        {"band on the instructions", press(700, 300), SECTION_HELP, SECTION_REPORT, {KEY_RIGHT}},
        {"wheel down",
         PointerEvent{PointerEvent::WHEEL_DOWN, 0, 0},
         SECTION_REPORT,
         SECTION_REPORT,
         {KEY_RIGHT}},
        {"swipe towards the left",
         PointerEvent{PointerEvent::SWIPE_LEFT, 0, 0},
         SECTION_PICTURES,
         SECTION_REPORT,
         {KEY_RIGHT}},
        {"swipe towards the right",
         PointerEvent{PointerEvent::SWIPE_RIGHT, 0, 0},
         SECTION_REPORT,
         SECTION_REPORT,
         {KEY_LEFT}},
        {"wheel up",
         PointerEvent{PointerEvent::WHEEL_UP, 0, 0},
         SECTION_CREDITS,
         SECTION_REPORT,
         {KEY_LEFT}},
    };
    for (const PointerCase& c : cases) {
        int keys[POINTER_MAX_KEYS] = {};
        const int count = pointer_keys(c.action, c.section, c.remembered, keys);
        EXPECT_EQ(std::vector<int>(keys, keys + count), c.keys) << c.what;
    }
}

void push_press(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

SDL_Window* viewer_window() {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            if (std::string(SDL_GetWindowTitle(window)) == "Tarnholm 2001 Zaridudoduv")
                return window;
    return nullptr;
}

class PointerViewerTest : public ViewerTest {};

// In a window of each size the frame sits scaled between bars: a press on the music button's
// place shows the music page (the first press leaves the instructions on the way); a press on
// a bar changes nothing; a press in the band's right half turns nothing on the music page but
// redraws it.
TEST_F(PointerViewerTest, PressesOnTheWindowMoveLikeTheKeys) {
    const struct {
        int w, h;
        int frame_x, frame_y; // where the frame begins in the window
        double scale;
        int bar_x, bar_y; // a place on a bar, or -1 where the frame fills the window
    } sizes[] = {
        {800, 600, 0, 0, 1.0, -1, -1},
        {1200, 600, 200, 0, 1.0, 100, 300},
        {400, 600, 0, 150, 0.5, 200, 50},
    };
    for (const auto& size : sizes) {
        reset_viewer_state();
        write_content_set();
        answer_run = false;
        dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_FULLSCREEN), Click(IDC_RUN)});
        auto at = [&](int fx, int fy) {
            return std::pair<int, int>{size.frame_x + static_cast<int>(fx * size.scale),
                                       size.frame_y + static_cast<int>(fy * size.scale)};
        };
        on_frame = [&](int index, const PixelSurface&) {
            if (index == 1)
                SDL_SetWindowSize(viewer_window(), size.w, size.h);
            if (index == 2 && size.bar_x >= 0)
                push_press(size.bar_x, size.bar_y);
            if (index == 4) {
                auto [x, y] = at(600, 85); // the music button
                push_press(x, y);
            }
            if (index == 12) {
                auto [x, y] = at(700, 300); // the band's right half
                push_press(x, y);
            }
        };
        ASSERT_EQ(run({{16, {}}}), 0) << size.w << "x" << size.h;
        const std::vector<int> expected_from_4 = {SECTION_HELP, SECTION_REPORT, SECTION_PICTURES,
                                                  SECTION_CREDITS, SECTION_MUSIC};
        ASSERT_GT(sections.size(), 14u);
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(sections[i], SECTION_HELP) << size.w << "x" << size.h << " frame " << i;
        // One key per frame: Enter, then Down three times.
        for (size_t i = 0; i < expected_from_4.size(); ++i)
            EXPECT_EQ(sections[4 + i], expected_from_4[i])
                << size.w << "x" << size.h << " frame " << 4 + i;
        EXPECT_EQ(sections[13], SECTION_MUSIC) << size.w << "x" << size.h;
        EXPECT_TRUE(band_shows(frames[14], "music.tga")) << size.w << "x" << size.h;
    }
}

} // namespace
