// The window system on Linux desktops: X11 through Xlib, where a window may have no manager at
// all (a bare X server, a kiosk, Xvfb). Under another SDL video driver (Wayland, the dummy
// driver) it gives SDL's own view.
#include "platform/window_system.h"

#include <SDL.h>
#include <SDL_syswm.h> // Xlib, with SDL's X11 driver

#if !defined(SDL_VIDEO_DRIVER_X11)
#error "this file needs SDL's X11 video driver; each system has its own window_system.cpp"
#endif

#include <X11/Xatom.h>

#include <cstdio>

namespace {

// The window's X display and its own X window; false when the window is not on X11.
bool x11_window(SDL_Window* window, Display** display, Window* x_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *x_window = info.info.x11.window;
    return true;
}

// The window that root's _NET_SUPPORTING_WM_CHECK names, when it names itself the same way:
// how a window manager of today announces itself.
bool x11_supporting_wm_check(Display* display, Window root) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    auto named_window = [&](Window of, Window* named) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type,
                                             &format, &count, &after, &data) == Success;
        const bool found = read && type == XA_WINDOW && format == 32 && count == 1 && data;
        if (found)
            *named = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return found;
    };
    Window child = None, again = None;
    return named_window(root, &child) && named_window(child, &again) && again == child;
}

} // namespace

bool window_manager_running(SDL_Window* window) {
    Display* display = nullptr;
    Window x_window = None;
    if (!x11_window(window, &display, &x_window))
        return true;
    // Managers that follow the old conventions own the screen's WM_Sn selection.
    const int screen = DefaultScreen(display);
    char selection_name[32];
    std::snprintf(selection_name, sizeof selection_name, "WM_S%d", screen);
    const Atom selection = XInternAtom(display, selection_name, False);
    if (XGetSelectionOwner(display, selection) != None)
        return true;
    return x11_supporting_wm_check(display, RootWindow(display, screen));
}

bool window_real_size(SDL_Window* window, int* width, int* height) {
    Display* display = nullptr;
    Window x_window = None;
    if (!x11_window(window, &display, &x_window))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, x_window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool window_lacks_direct_rendering(SDL_Window* window) {
    Display* display = nullptr;
    Window x_window = None;
    if (!x11_window(window, &display, &x_window))
        return false;
    int opcode = 0, first_event = 0, first_error = 0;
    return !XQueryExtension(display, "DRI3", &opcode, &first_event, &first_error) &&
           !XQueryExtension(display, "DRI2", &opcode, &first_event, &first_error);
}

bool window_in_host() {
    return false;
}

bool window_host_fullscreen() {
    return false;
}

void window_wait_for_host() {}
