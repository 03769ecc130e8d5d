// The window system where SDL knows all there is to know (Windows): windows are always
// managed, SDL's size is the real one, OpenGL goes wherever the system sends it, and nothing
// hosts the window.
#include "platform/window_system.h"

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
    return false;
}

bool window_host_fullscreen() {
    return false;
}

void window_wait_for_host() {}
