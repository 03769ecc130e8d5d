// SDL keys to Windows virtual-key codes, so that the viewer sees the codes it was written for.
#include "platform/ptc.h"

#include <SDL.h>

namespace {

// Translates a key press into a Windows virtual-key code in up to two tries. ptc_virtual_key first
// gives the key's own code to keycode_to_vk, which handles letters, digits, function keys and
// keypad digits by arithmetic and searches KEY_CODES for the rest. If that yields 0, us_layout_key
// names the key at the same position on a US keyboard, and that key goes through the same lookup.
// Several SDL keys may share one virtual-key code, so the mapping cannot be reversed.
struct KeyCode {
    SDL_Keycode sdl;
    int vk;
};

// Keys whose code is not a letter, digit, function key or keypad digit.
constexpr KeyCode KEY_CODES[] = {
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},
    {SDLK_CLEAR, 12},         {SDLK_KP_CLEAR, 12},
    {SDLK_RETURN, 13},        {SDLK_RETURN2, 13},
    {SDLK_KP_ENTER, 13},      {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},        {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},         {SDLK_LALT, 18},
    {SDLK_RALT, 18},          {SDLK_MODE, 18}, // AltGr on some X keyboards
    {SDLK_PAUSE, 19},         {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},        {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},           {SDLK_HOME, 36},
    {SDLK_LEFT, 37},          {SDLK_UP, 38},
    {SDLK_RIGHT, 39},         {SDLK_DOWN, 40},
    {SDLK_SELECT, 41},        {SDLK_EXECUTE, 43},
    {SDLK_PRINTSCREEN, 44},   {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},        {SDLK_HELP, 47},
    {SDLK_LGUI, 91},          {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93},   {SDLK_MENU, 93},
    {SDLK_SLEEP, 95},         {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},      {SDLK_SEPARATOR, 108},
    {SDLK_KP_MINUS, 109},     {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DECIMAL, 110},   {SDLK_KP_COMMA, 110},
    {SDLK_KP_DIVIDE, 111},    {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},   {SDLK_AC_BACK, 166},
    {SDLK_AC_FORWARD, 167},   {SDLK_AC_REFRESH, 168},
    {SDLK_AC_STOP, 169},      {SDLK_AC_SEARCH, 170},
    {SDLK_AC_BOOKMARKS, 171}, {SDLK_AC_HOME, 172},
    {SDLK_AUDIOMUTE, 173},    {SDLK_VOLUMEDOWN, 174},
    {SDLK_VOLUMEUP, 175},     {SDLK_AUDIONEXT, 176},
    {SDLK_AUDIOPREV, 177},    {SDLK_AUDIOSTOP, 178},
    {SDLK_AUDIOPLAY, 179},    {SDLK_MAIL, 180},
    {SDLK_MEDIASELECT, 181},  {SDLK_COMPUTER, 182},
    {SDLK_CALCULATOR, 183},   {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},       {SDLK_PLUS, 187},
    {SDLK_COMMA, 188},        {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},       {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},        {SDLK_LESS, 226},
    {SDLK_CRSEL, 247},        {SDLK_EXSEL, 248},
};

// The US-layout key at each position of the main block, for keys whose own code (a letter of
// another alphabet, a shifted sign) has no virtual-key code.
SDL_Keycode us_layout_key(int32_t scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return SDLK_a + (scancode - SDL_SCANCODE_A);
    // SDL's scancodes place 0 after 9 but its keycodes place it before 1, so 0 cannot join this
    // range and has its own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return SDLK_1 + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return SDLK_0;
    case SDL_SCANCODE_MINUS:
        return SDLK_MINUS;
    case SDL_SCANCODE_EQUALS:
        return SDLK_EQUALS;
    case SDL_SCANCODE_LEFTBRACKET:
        return SDLK_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET:
        return SDLK_RIGHTBRACKET;
    // Both positions give the backslash key, and so end as code 220.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return SDLK_BACKSLASH;
    case SDL_SCANCODE_SEMICOLON:
        return SDLK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
        return SDLK_QUOTE;
    case SDL_SCANCODE_GRAVE:
        return SDLK_BACKQUOTE;
    case SDL_SCANCODE_COMMA:
        return SDLK_COMMA;
    case SDL_SCANCODE_PERIOD:
        return SDLK_PERIOD;
    case SDL_SCANCODE_SLASH:
        return SDLK_SLASH;
    // The extra key of ISO keyboards, beside the left Shift; SDLK_LESS leads to 226 in KEY_CODES.
    case SDL_SCANCODE_NONUSBACKSLASH:
        return SDLK_LESS;
    default:
        // This has no entry in KEY_CODES either, so the second lookup also ends in 0.
        return SDLK_UNKNOWN;
    }
}

// The virtual-key code of one SDL keycode; 0 when it has none.
int keycode_to_vk(SDL_Keycode key) {
    // SDL's letter keycodes are lower-case ASCII and the virtual-key codes upper-case: 'c' gives
    // 'C', 67.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 112 + (key - SDLK_F1);
    // SDL's keycodes leave a gap between F12 and F13, though the virtual-key codes run on from 123
    // to 124, hence two ranges.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return 124 + (key - SDLK_F13);
    // SDL numbers keypad 0 after keypad 9, while its virtual-key code, 96, comes before that of 1.
    // Keypad 3 gives 97 + 2 = 99.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 97 + (key - SDLK_KP_1);
    if (key == SDLK_KP_0)
        return 96;
    for (const KeyCode& entry : KEY_CODES)
        if (entry.sdl == key)
            return entry.vk;
    return 0;
}

} // namespace

int ptc_virtual_key(int32_t sdl_keycode, int32_t sdl_scancode) {
    // The key's own code goes first so that remapped letters keep their meaning: on a French
    // layout, the key labelled A gives 65 although it sits where a US keyboard has Q. A key there
    // with the code '&' finds nothing, and its position, that of 1, gives 49.
    const int vk = keycode_to_vk(sdl_keycode);
    if (vk != 0)
        return vk;
    return keycode_to_vk(us_layout_key(sdl_scancode));
}
