// The frame pipeline and the key handling.
#include "app/main_loop.h"

#include "app/pointer.h"
#include "app/songs.h"
#include "render/flares.h"
#include "sections/gallery.h"
#include "sections/report.h"

static int current_section = SECTION_HELP;      // what the content band shows
static int remembered_section = SECTION_REPORT; // where a key on the instructions returns to
static bool quit_requested = false;             // set by Escape; the loop ends before drawing

void main_loop_set_start_sections() {
    current_section = SECTION_HELP;
    remembered_section = SECTION_REPORT;
}

void main_loop_clear_quit() {
    quit_requested = false;
}

int main_loop_current_section() {
    return current_section;
}

int main_loop_remembered_section() {
    return remembered_section;
}

bool main_loop_quit_requested() {
    return quit_requested;
}

enum SectionStep { STEP_STAY, STEP_NEXT, STEP_PREVIOUS };

// Draws section onto the cleared content_surface, stepping the report or the gallery;
// the credits and music pages redraw their image whatever the step.
static void section_draw(int section, SectionStep step) {
    PixelSurface& content = *screen_content();
    switch (section) {
    case SECTION_HELP:
        content_show_image(IMAGE_INSTRUCTIONS);
        break;
    case SECTION_REPORT:
        report_show(content, step == STEP_NEXT       ? REPORT_NEXT
                             : step == STEP_PREVIOUS ? REPORT_PREVIOUS
                                                     : REPORT_STAY);
        break;
    case SECTION_PICTURES:
        gallery_show(content, step == STEP_NEXT       ? GALLERY_NEXT
                              : step == STEP_PREVIOUS ? GALLERY_PREVIOUS
                                                      : GALLERY_STAY);
        break;
    case SECTION_CREDITS:
        content_show_image(IMAGE_CREDITS);
        break;
    case SECTION_MUSIC:
        content_show_image(IMAGE_MUSIC);
        break;
    }
}

// The key's meaning once content_surface has been cleared.
static void main_loop_apply_key(int code) {
    if (code == KEY_ESCAPE)
        quit_requested = true;
    // The key that leaves the instructions only returns; it means nothing else.
    if (current_section == SECTION_HELP) {
        current_section = remembered_section;
        section_draw(current_section, STEP_STAY);
        return;
    }
    bool stepped = false;
    switch (code) {
    case KEY_ENTER:
        break;
    case KEY_LEFT:
        section_draw(current_section, STEP_PREVIOUS);
        stepped = true;
        break;
    case KEY_RIGHT:
        section_draw(current_section, STEP_NEXT);
        stepped = true;
        break;
    case KEY_UP:
        if (current_section != SECTION_REPORT)
            --current_section;
        break;
    case KEY_DOWN:
        if (current_section != SECTION_MUSIC)
            ++current_section;
        break;
    case KEY_F1:
        remembered_section = current_section;
        current_section = SECTION_HELP;
        break;
    default:
        break;
    }
    if (!stepped)
        section_draw(current_section, STEP_STAY);
    if (current_section == SECTION_MUSIC)
        songs_key(code);
}

void main_loop_handle_key(int code) {
    content_clear();
    main_loop_apply_key(code);
}

// The content band is cleared before the key is read, as for every key.
static void main_loop_handle_waiting_key(DisplayConsole& console) {
    content_clear();
    int code = console.read().code();
    main_loop_apply_key(code);
}

static void main_loop_draw_flares(PixelSurface& frame) {
    auto* pixels = static_cast<uint32_t*>(frame.lock());
    flares_draw_pulsing(pixels, frame.width(), frame.height(), songs_current());
    frame.unlock();
}

void main_loop_compose_frame() {
    PixelSurface& frame = *screen_frame();
    screen_draw_background(frame);
    menu_draw(frame, current_section);
    screen_copy_content_to_frame();
    main_loop_draw_flares(frame);
}

void main_loop_run(DisplayConsole& console) {
    for (;;) {
        if (quit_requested)
            return;
        main_loop_compose_frame();
        screen_frame()->copy(console);
        console.update();
        gallery_load_pending();
        // A pointer action is turned into keys only when none wait, so that it starts from the
        // section on show.
        if (!console.key() && !pointer_queue_keys(console, current_section, remembered_section))
            continue;
        main_loop_handle_waiting_key(console);
    }
}
