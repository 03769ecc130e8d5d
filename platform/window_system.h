// What the console needs to know of the window system beyond what SDL tells: whether anyone
// manages the windows, the size a window really has, and whether OpenGL can reach a graphics
// card. One file per system answers; a system without such gaps gives SDL's own view.
#pragma once

struct SDL_Window;

// Whether a window manager runs on the window's screen: someone who honours a request for
// full screen. True on systems that always manage their windows.
bool window_manager_running(SDL_Window* window);
// The size the window has on the screen right now, which SDL may not have heard of (a request
// for full screen that nobody honoured). False when the system cannot say; then SDL's size
// holds.
bool window_real_size(SDL_Window* window, int* width, int* height);
// Whether OpenGL in this window could only rasterise on the processor, known without making an
// OpenGL context (an X server with neither DRI3 nor DRI2, as Xvfb).
bool window_lacks_direct_rendering(SDL_Window* window);

// A window inside a host: a web page's canvas, which differs from a desktop window in three
// ways the console follows. The page sizes the canvas (scaled to fit, aspect kept, black
// around it), so the window keeps the frame's size; the browser owns full screen and its keys
// (F11, and Escape to leave it), so the console asks the host for full screen and leaves
// Alt+Enter and F11 alone; and a frame shows only once the program hands control back to the
// browser, so the console does so after every present, waiting there for the display.

// Whether the window lives in a host as above; false on desktops.
bool window_in_host();
// Asks the host to show the window's page in full screen; true when the request was made (the
// host may still refuse it later). False on desktops.
bool window_host_fullscreen();
// Hands control back to the host until its display's next refresh, so that the frame just
// presented shows. Returns at once on desktops.
void window_wait_for_host();
