// Composing a frame allocates nothing: every allocation through operator new in this program
// is counted.
#include "tests/app/viewer_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
long allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Replaced too, so that every block freed below came from malloc (the sanitizers check the pair).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(FrameAllocationTest, ComposingFramesAllocatesNothing) {
    TempDir dir(true);
    RecordingFmod music;
    reset_viewer_state();
    write_content_set();
    ASSERT_TRUE(pak_init(nullptr, "data/"));
    screen_load_image(IMAGE_BACKGROUND);
    flares_load();
    menu_load();
    screen_load_image(IMAGE_INSTRUCTIONS);
    report_load();
    screen_create_frame();
    screen_create_content();
    flares_start_timer();
    main_loop_set_start_sections();

    for (int key : {0, KEY_ENTER, KEY_DOWN}) { // instructions, report, pictures
        if (key)
            main_loop_handle_key(key);
        gallery_load_pending();
        long before = allocations;
        for (int i = 0; i < 3; ++i) {
            main_loop_compose_frame();
            gallery_load_pending();
        }
        EXPECT_EQ(allocations - before, 0) << "section " << main_loop_current_section();
    }
    // The frame did get composed: background, highlight and band.
    const uint32_t* frame = screen_frame()->pixels();
    EXPECT_EQ(frame[50 * 800 + 400], BACKGROUND_OUTSIDE);
    EXPECT_EQ(rgb(frame[(MENU_Y[1] + 2) * 800 + MENU_X + 2]),
              rgb(content_colour("pictures-hilite.tga")));
    EXPECT_TRUE(colour_near(frame[300 * 800 + 400], content_colour("1.jpg"), 6));
    reset_viewer_state();
}

} // namespace
