// The pointer as the keyboard: a press on a menu button, a press in the content band, the
// wheel and a swipe on a touch screen become the virtual keys that the same move on the
// keyboard would give, so the main loop's key handling stays the only navigation.
#pragma once

#include "platform/ptc.h"

constexpr int POINTER_MAX_KEYS = 8;

// The keys that action gives with section on show and remembered the section that the
// instructions screen returns to; writes at most POINTER_MAX_KEYS codes to keys and returns
// how many. A press on a menu button: Down or Up from the section on show to the button's
// (after an Enter that leaves the instructions screen); a press in the band's right half, the
// wheel turned down or a swipe towards the left: Right; the left half, the wheel up or a swipe
// towards the right: Left; anywhere else: nothing.
int pointer_keys(const PointerEvent& action, int section, int remembered, int keys[]);
// Takes the console's oldest pointer action, if one waits, and queues its keys on the console.
// True when a key was queued.
bool pointer_queue_keys(DisplayConsole& console, int section, int remembered);
