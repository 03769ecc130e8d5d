// Pointer actions turned into the keys of the key table.
#include "app/pointer.h"

#include "app/main_loop.h"
#include "app/screen.h"

#include <cstdlib>

// Up or Down repeated from one section to another; returns how many were written.
static int steps_between(int from, int to, int* keys) {
    const int count = std::abs(to - from);
    for (int i = 0; i < count; ++i)
        keys[i] = to > from ? KEY_DOWN : KEY_UP;
    return count;
}

static int menu_press_keys(int target, int section, int remembered, int keys[]) {
    if (section == SECTION_HELP) {
        // Any key leaves the instructions for the remembered section; Enter means nothing else.
        keys[0] = KEY_ENTER;
        return 1 + steps_between(remembered, target, keys + 1);
    }
    return steps_between(section, target, keys);
}

int pointer_keys(const PointerEvent& action, int section, int remembered, int keys[]) {
    switch (action.kind) {
    case PointerEvent::WHEEL_DOWN:
        keys[0] = KEY_RIGHT;
        return 1;
    case PointerEvent::WHEEL_UP:
        keys[0] = KEY_LEFT;
        return 1;
    case PointerEvent::SWIPE_LEFT: // the next page comes in from the right
        keys[0] = KEY_RIGHT;
        return 1;
    case PointerEvent::SWIPE_RIGHT:
        keys[0] = KEY_LEFT;
        return 1;
    case PointerEvent::PRESS:
        break;
    }
    const int entry = menu_entry_at(action.x, action.y);
    if (entry >= 0)
        return menu_press_keys(entry, section, remembered, keys);
    if (action.y >= CONTENT_TOP && action.y < CONTENT_BOTTOM && action.x >= 0 &&
        action.x < CONTENT_WIDTH) {
        keys[0] = action.x >= CONTENT_WIDTH / 2 ? KEY_RIGHT : KEY_LEFT;
        return 1;
    }
    return 0;
}

bool pointer_queue_keys(DisplayConsole& console, int section, int remembered) {
    PointerEvent action{};
    if (!console.pointer(&action))
        return false;
    int keys[POINTER_MAX_KEYS];
    const int count = pointer_keys(action, section, remembered, keys);
    for (int i = 0; i < count; ++i)
        ptc_queue_key(KeyEvent(keys[i], false, false, false));
    return count > 0;
}
