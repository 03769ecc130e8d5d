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
