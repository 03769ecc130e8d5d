// The main loop: one frame composed and presented per iteration, at most one key handled per
// frame, and the navigation between the sections. Owns the section state and the quit flag.
#pragma once

#include "app/screen.h"
#include "platform/ptc.h"

constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_1 = 49;
constexpr int KEY_2 = 50;
constexpr int KEY_F1 = 112;

// The instructions screen showing, the report remembered (start-up).
void main_loop_set_start_sections();
void main_loop_clear_quit();

// Runs until Escape has been handled; then returns without presenting another frame.
void main_loop_run(DisplayConsole& console);
// Composes one frame on frame_surface: background, highlight, content band, flares.
void main_loop_compose_frame();
// Handles one key with this code as a key read from the console: clears content_surface and
// draws what the key leads to. content_surface must exist.
void main_loop_handle_key(int code);

int main_loop_current_section();
int main_loop_remembered_section();
bool main_loop_quit_requested();
