// The whole viewer on the sample report, in this process and headless: the real archive, the
// real music layer (SDL's dummy audio), the scripted Configuration dialog, and keys that walk
// through every section, every report page, every photograph and every song, then Escape.
// scripts/test runs this program under valgrind's memcheck as well.
#include "tests/app/viewer_harness.h"
#include "tests/support/sample_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

namespace {

struct Seen {
    int section;
    int page;
    int picture;
    int song;
};

class ViewerWalk : public ::testing::Test {
protected:
    void SetUp() override {
        use_headless_sdl();
        reset_viewer_state();
        std::filesystem::copy_file(TARNHOLM_SAMPLE_REPORT, "data.vsk"); // Wine makes no links
        dialogs.on_dialog(IDD_CONFIGURATION, {Click(IDC_RUN)});
    }
    void TearDown() override { reset_viewer_state(); }

    static void observe(const PixelSurface&, void* context) {
        auto* self = static_cast<ViewerWalk*>(context);
        self->seen.push_back({main_loop_current_section(), report_current_page(),
                              gallery_current_index(), songs_current()});
        const size_t frame = self->seen.size() - 1;
        if (frame == 1)
            for (int n = 1; n <= 3; ++n)
                self->loaded_during_walk[n - 1] = songs_loaded(n);
        if (frame >= 1 && frame <= self->keys.size())
            queue_key(self->keys[frame - 1]);
        if (frame > self->keys.size() + 5)
            throw ptc::DynamicError("quit"); // Escape was not taken: end it, the test fails
    }

    TempDir dir{true};
    ScriptedDialogs dialogs;
    std::vector<int> keys = sample_walk_keys();
    std::vector<Seen> seen;
    bool loaded_during_walk[3] = {};
};

TEST_F(ViewerWalk, EverySectionPageAndPictureOfTheSampleReport) {
    ASSERT_TRUE(std::filesystem::exists(TARNHOLM_SAMPLE_REPORT));
    ptc_set_frame_observer(&ViewerWalk::observe, this);
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    ptc_set_frame_observer(nullptr, nullptr);

    EXPECT_TRUE(dialogs.message_boxes().empty());
    // The loading screen, the instructions, then one frame per key but Escape.
    ASSERT_EQ(seen.size(), keys.size() + 1);
    std::set<int> sections, pages, pictures, songs;
    for (const Seen& s : seen) {
        sections.insert(s.section);
        pages.insert(s.page);
        songs.insert(s.song);
        if (s.section == SECTION_PICTURES)
            pictures.insert(s.picture);
    }
    EXPECT_EQ(sections.size(), 5u);
    EXPECT_EQ(pages.size(), static_cast<size_t>(REPORT_PAGE_COUNT));
    EXPECT_EQ(pictures.size(), static_cast<size_t>(GALLERY_SIZE));
    EXPECT_EQ(songs, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(seen.back().section, SECTION_REPORT);
    // The sample report's songs are real modules: all three loaded, and were freed at the end.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(loaded_during_walk[n - 1]) << n;
        EXPECT_FALSE(songs_loaded(n)) << n;
    }
}

} // namespace
