// The working surfaces, the shell's images, the menu and the loading screen.
#include "app/screen.h"

#include "render/flares.h"
#include "render/image_surface.h"

#include <algorithm>
#include <cstdint>
#include <memory>

static std::unique_ptr<PixelSurface> frame_surface;   // the frame under construction
static std::unique_ptr<PixelSurface> content_surface; // what the current section shows
static std::unique_ptr<PixelSurface> staging_surface; // per-frame copy of content_surface

static std::unique_ptr<PixelSurface> shell_images[IMAGE_COUNT]; // null: not loaded
// Indexed by ShellImage, so the names must stay in the enum's order: background, music,
// instructions, credits.
static const char* const shell_image_names[IMAGE_COUNT] = {
    BACKGROUND_IMAGE,
    MUSIC_IMAGE,
    INSTRUCTIONS_IMAGE,
    CREDITS_IMAGE,
};

struct MenuButton {
    std::unique_ptr<PixelSurface> highlight; // null when the image could not be loaded
    int32_t x, y;                            // top-left corner on the screen
};
static MenuButton menu_buttons[MENU_SIZE]; // indexed by section

// Right and bottom edges are exclusive. Both rectangles must span the same size, because copies
// pair them: rows 132 to 581 of the screen are rows 0 to 449 of the surface, 450 in each.
static const ScreenRect content_band_on_screen(0, CONTENT_TOP, CONTENT_WIDTH, CONTENT_BOTTOM);
static const ScreenRect content_band_in_surface(0, 0, CONTENT_WIDTH, CONTENT_HEIGHT);

void menu_load() {
    // MENU_LOAD_ORDER sets only the sequence of loading; each highlight still lands in the slot of
    // its own section.
    for (int index : MENU_LOAD_ORDER) {
        const ScreenPlace& place = MENU_PLACES[index];
        menu_buttons[index] =
            MenuButton{load_surface(MENU_HIGHLIGHT_IMAGES[index]), place.x, place.y};
    }
}

void menu_draw(PixelSurface& target, int section) {
    for (int i = 0; i < MENU_SIZE; ++i) {
        const MenuButton& button = menu_buttons[i];
        // A section outside the menu's range matches no index, so nothing is drawn and the array
        // is never indexed with it.
        if (i != section || !button.highlight)
            continue;
        int w = button.highlight->width();
        int h = button.highlight->height();
        button.highlight->copy_area(target, ScreenRect(0, 0, w, h),
                                    ScreenRect(button.x, button.y, button.x + w, button.y + h));
    }
}

int menu_entry_at(int x, int y) {
    for (int i = 0; i < MENU_SIZE; ++i) {
        const MenuButton& button = menu_buttons[i];
        // The far edges are excluded: a highlight 50 wide at x = 10 covers 10 to 59. Where buttons
        // overlap, the lowest index wins.
        if (button.highlight && x >= button.x && y >= button.y &&
            x < button.x + button.highlight->width() && y < button.y + button.highlight->height())
            return i;
    }
    return -1;
}

void screen_load_image(ShellImage which) {
    shell_images[which] = load_surface(shell_image_names[which]);
}

void screen_create_frame() {
    frame_surface = PixelSurface::create(SCREEN_WIDTH, SCREEN_HEIGHT, format_rgb32());
}

void screen_create_content() {
    content_surface = PixelSurface::create(CONTENT_WIDTH, CONTENT_HEIGHT, format_rgb32());
    staging_surface = PixelSurface::create(CONTENT_WIDTH, CONTENT_HEIGHT, format_rgb32());
}

void screen_release_surfaces() {
    // The reverse of the order of creation. Resetting an empty pointer does nothing, so this may
    // run early, after a partial start-up, or twice.
    staging_surface.reset();
    content_surface.reset();
    frame_surface.reset();
}

PixelSurface* screen_frame() {
    return frame_surface.get();
}

PixelSurface* screen_content() {
    return content_surface.get();
}

int screen_surface_count() {
    return int{frame_surface != nullptr} + int{content_surface != nullptr} +
           int{staging_surface != nullptr};
}

void screen_copy_content_to_frame() {
    // All three surfaces must exist by now. content_surface itself is left unchanged, so a
    // section's drawing survives from frame to frame.
    content_surface->copy(*staging_surface);
    staging_surface->copy_area(*frame_surface, content_band_in_surface, content_band_on_screen);
}

static void fill_black(PixelSurface& target) {
    auto* pixels = static_cast<uint32_t*>(target.lock());
    // Treats the rows as one contiguous run of 32-bit pixels, 800 x 600 = 480000 for the frame.
    // The cast widens the product before it is multiplied.
    std::fill_n(pixels, static_cast<size_t>(target.width()) * target.height(), 0u);
    target.unlock();
}

void screen_draw_background(PixelSurface& target) {
    if (const PixelSurface* background = shell_images[IMAGE_BACKGROUND].get())
        background->copy(target);
    else
        fill_black(target);
}

void content_clear() {
    if (const PixelSurface* background = shell_images[IMAGE_BACKGROUND].get())
        background->copy_area(*content_surface, content_band_on_screen, content_band_in_surface);
    else
        fill_black(*content_surface);
}

void content_show_image(ShellImage which) {
    // With the image missing the surface keeps what it showed; start-up clears it first, so the
    // background band remains.
    if (const PixelSurface* image = shell_images[which].get())
        image->copy(*content_surface);
}

// Draws the flares at full strength into the locked frame.
static void loading_screen_draw_flares(PixelSurface& frame) {
    auto* pixels = static_cast<uint32_t*>(frame.lock());
    flares_draw_full(pixels, frame.width(), frame.height());
    frame.unlock();
}

void loading_screen_show(DisplayConsole& console) {
    // The background and the flares have to be loaded before the drawing below uses them.
    screen_load_image(IMAGE_BACKGROUND);
    flares_load();
    std::unique_ptr<PixelSurface> loading_image = load_surface(LOADING_IMAGE);
    screen_create_frame();
    screen_draw_background(*frame_surface);
    if (loading_image)
        loading_image->copy_area(*frame_surface, content_band_in_surface, content_band_on_screen);
    // Drawn after the loading image, so that the flares lie over it.
    loading_screen_draw_flares(*frame_surface);
    menu_load();
    // The menu is loaded by now but not drawn; the copy reaches the display with update().
    frame_surface->copy(console);
    console.update();
    loading_image.reset();
}

void screen_release_all() {
    screen_release_surfaces();
    for (auto& image : shell_images)
        image.reset();
    // Positions stay behind, but a null highlight is enough for drawing and hit testing to skip
    // the button.
    for (MenuButton& button : menu_buttons)
        button.highlight.reset();
}
