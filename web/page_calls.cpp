// What the page around the viewer (web/page.js) calls in it, under C names that
// web/CMakeLists.txt exports: the buttons of its touch bar, which give the keys that only a
// keyboard has, and the section on show, which decides whether the song buttons show.
#include "app/main_loop.h"
#include "platform/ptc.h"

extern "C" {

// Queues the Windows virtual-key code as a key typed without modifiers.
void page_queue_key(int code) {
    ptc_queue_key(KeyEvent(code, false, false, false));
}

// The section the content band shows (SECTION_HELP to SECTION_MUSIC).
int page_current_section() {
    return main_loop_current_section();
}

} // extern "C"
