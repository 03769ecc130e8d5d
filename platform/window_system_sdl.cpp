// The window system where SDL knows all there is to know (Windows, the browser): windows are
// always managed, SDL's size is the real one, and OpenGL goes wherever the system sends it.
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
