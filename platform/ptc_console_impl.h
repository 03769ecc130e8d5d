// The display console's state, shared by its two halves: the window and its presents
// (ptc_console.cpp) and the input it takes in, keys and pointer (ptc_input.cpp). Not for use
// outside the console.
#pragma once

#include "platform/ptc.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

struct DisplayConsoleImpl {
    ConsoleTarget* target = nullptr; // where frames go instead of a window; null: the window
    bool windowed = false;           // "windowed output" was asked for
    bool video = false;              // this console holds SDL's video subsystem
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;     // null when presents go to the window surface
    SDL_Texture* texture = nullptr;       // the renderer's copy of the frame
    std::unique_ptr<PixelSurface> pixels; // what update() presents
    SDL_Surface* frame = nullptr;         // pixels seen by SDL, for presents without renderer
    bool paced = false;                   // presents wait for the display's refresh
    uint64_t min_interval = 0;            // counter ticks from one present to the next
    uint64_t last_present = 0;            // counter at the end of the last present
    bool quit = false;                    // the window was closed
    std::string renderer_choice;          // which renderer draws, and why

    bool fullscreen = false;          // the frame covers the screen
    bool covering_display = false;    // full screen made by hand: a borderless window placed
                                      // over the display, where nobody manages windows
    SDL_Rect window_place{};          // where the window was before it covered the display
    SDL_Rect frame_place{};           // where the last present put the frame, in window pixels
    bool cursor_shown = true;         // the pointer is visible
    uint64_t last_motion = 0;         // counter at the pointer's last move
    bool touching = false;            // a finger is down on a touch screen
    SDL_FingerID finger = 0;          // that finger (the first of several)
    float finger_x = 0, finger_y = 0; // where it went down, as fractions of the window

    void close();
    void check_usable() const;
    void create_window(const char* title, int width, int height);
    void set_icon();
    void create_renderer(int pages);
    bool presents_in_software() const;
    void choose_presents(const char* title, int width, int height, int pages);
    void use_window_surface(const char* title, int width, int height);
    void prepare_renderer(int width, int height);
    void choose_pacing(int pages);
    void upload();
    void present_with_renderer();
    void present_to_window_surface();
    void wait_for_refresh();
    void after_present();

    // A console without a window (ptc_target.cpp).
    void open_on_target(int width, int height, const PixelFormat& format);
    void present_to_target();

    // ptc_input.cpp
    void take_events();
    bool take_console_key(const SDL_KeyboardEvent& key);
    void take_press(int window_x, int window_y);
    void take_finger_down(const SDL_TouchFingerEvent& touch);
    void take_finger_up(const SDL_TouchFingerEvent& touch);
    double frame_pixels_per_window_pixel();
    void show_cursor(bool shown);
    void hide_idle_cursor();

    // Full screen on and off (ptc_console.cpp).
    void enter_fullscreen();
    void leave_fullscreen();
    void toggle_fullscreen();
};

// The largest area with the frame's proportions that a window of window_w x window_h holds,
// centred.
SDL_Rect ptc_fit_frame(int frame_w, int frame_h, int window_w, int window_h);
[[noreturn]] void ptc_throw_sdl_error();
// Empties the key and pointer queues (a console going away).
void ptc_clear_input();
// The reader pressed, clicked, turned the wheel or touched: any key source goes.
void ptc_reader_acted();
// Queues the key source's key for this frame, if it gives one.
void ptc_queue_source_key();
// The target installed for consoles that open now; null for a window.
ConsoleTarget* ptc_console_target();
// Whether a key press or a pointer action waits.
int ptc_waiting_keys();
bool ptc_take_queued_key(KeyEvent* event);
