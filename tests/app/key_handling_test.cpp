// The key handling on its own, without a console: the section state after each key.
#include "tests/app/viewer_harness.h"

#include <gtest/gtest.h>

namespace {

// Feeds key codes straight to main_loop_handle_key and checks the current section, the remembered
// section, the quit flag and the pixels of the content surface, with no frame loop running. The
// viewer's state is global, so the fixture resets it before and after each test. Set-up runs in a
// fixed order: the content files are written, pak_init opens them, then the images are loaded and
// the surfaces created.
class KeyHandlingTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_viewer_state();
        write_content_set();
        ASSERT_TRUE(pak_init(nullptr, "data/"));
        screen_load_image(IMAGE_BACKGROUND);
        screen_load_image(IMAGE_MUSIC);
        screen_load_image(IMAGE_INSTRUCTIONS);
        screen_load_image(IMAGE_CREDITS);
        report_load();
        screen_create_frame();
        screen_create_content();
    }
    void TearDown() override { reset_viewer_state(); }

    uint32_t content_at(int x, int y) { return screen_content()->pixels()[y * 800 + x]; }

    TempDir dir{true};
    RecordingFmod music;
};

struct KeyCase {
    std::vector<int> keys;
    int section;
    int remembered;
    bool quit;
};

TEST_F(KeyHandlingTest, SectionStateFollowsTheKeys) {
    // The remembered section changes when F1 opens the instructions, not on ordinary moves: Enter,
    // Down, Escape ends on the pictures with the report still remembered.
    const KeyCase cases[] = {
        {{}, SECTION_HELP, SECTION_REPORT, false},
        {{KEY_DOWN}, SECTION_REPORT, SECTION_REPORT, false}, // leaving only returns
        {{KEY_F1}, SECTION_REPORT, SECTION_REPORT, false},
        {{KEY_ESCAPE}, SECTION_REPORT, SECTION_REPORT, true},
        {{KEY_ENTER, KEY_UP}, SECTION_REPORT, SECTION_REPORT, false},
        {{KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, SECTION_MUSIC, SECTION_REPORT, false},
        {{KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_F1}, SECTION_HELP, SECTION_CREDITS, false},
        {{KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_F1, KEY_F1}, SECTION_CREDITS, SECTION_CREDITS, false},
        {{KEY_ENTER, KEY_DOWN, KEY_F1, KEY_ESCAPE}, SECTION_PICTURES, SECTION_PICTURES, true},
        {{KEY_ENTER, KEY_DOWN, KEY_ESCAPE}, SECTION_PICTURES, SECTION_REPORT, true},
        {{KEY_ENTER, KEY_LEFT, KEY_RIGHT, 0, 255, -7}, SECTION_REPORT, SECTION_REPORT, false},
    };
    for (const KeyCase& c : cases) {
        // All cases share one fixture, so each starts again from the instructions. The quit flag
        // is cleared too, or an Escape row would make the next row fail.
        main_loop_set_start_sections();
        main_loop_clear_quit();
        std::string keys;
        for (int code : c.keys) {
            main_loop_handle_key(code);
            keys += std::to_string(code) + " ";
        }
        EXPECT_EQ(main_loop_current_section(), c.section) << keys;
        EXPECT_EQ(main_loop_remembered_section(), c.remembered) << keys;
        EXPECT_EQ(main_loop_quit_requested(), c.quit) << keys;
    }
}

TEST_F(KeyHandlingTest, EveryKeyClearsTheBandBeforeDrawing) {
    main_loop_handle_key(KEY_ENTER);
    EXPECT_EQ(content_at(10, 10), content_colour("page01.tga"));
    std::filesystem::remove(content_path("2.jpg"));
    main_loop_handle_key(KEY_DOWN);  // "1.jpg", 800 x 450
    main_loop_handle_key(KEY_RIGHT); // "2.jpg" is missing: only the cleared band
    // "1.jpg" filled the whole 800 x 450 band, so anything left of it would show here or at the
    // last pixel, (799, 449).
    EXPECT_EQ(content_at(10, 10), BACKGROUND_BAND);
    EXPECT_EQ(content_at(799, 449), BACKGROUND_BAND);
}

} // namespace
