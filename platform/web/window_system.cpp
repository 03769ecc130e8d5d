// The window system in the browser: SDL's window is the page's canvas. The browser manages it,
// its size is the one SDL gave it (the page scales it with CSS), and WebGL goes wherever the
// browser sends it. The page hosts it: full screen is the browser's, asked for the whole page
// within the user's gesture, and the program hands control back to the browser after
// every present, until the next animation frame, through Asyncify.
// The page's side is web/library_host.js, an emscripten JavaScript library.
#include "platform/window_system.h"

#include <SDL.h>

extern "C" {
// Asks the browser for full screen for the whole page; 1 when asked.
int host_web_request_fullscreen();
// Waits (through Asyncify) for the browser's next animation frame.
void host_web_wait_frame();
}

namespace {

// SDL's WebGL present hands control to the browser by itself (a zero sleep through Asyncify),
// and SDL_Delay sleeps through Asyncify, unless told not to. The console already waits for the
// next animation frame after every present and while it waits for a key, and calls no
// SDL_Delay here; a second hand-over would let the browser run between the present and that
// wait, and would make Asyncify resume through the present, drawing it twice.
const bool sdl_present_keeps_control = SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");

} // namespace

bool window_manager_running(SDL_Window*) {
    return true;
}

bool window_real_size(SDL_Window*, int*, int*) {
    return false;
}

bool window_lacks_direct_rendering(SDL_Window*) {
    return false;
}

bool window_in_host() {
    return true;
}

bool window_host_fullscreen() {
    return host_web_request_fullscreen() != 0;
}

void window_wait_for_host() {
    host_web_wait_frame();
}
