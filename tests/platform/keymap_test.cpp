// SDL keys to the Windows virtual-key codes the viewer reads.
#include "platform/ptc.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// A row of the table in the first test. The mapping runs one way only: left and right Shift both
// expect 16, and the main and keypad Enter keys both expect 13, so a code doesn't identify the
// key.
struct KeyCase {
    SDL_Keycode key;
    int vk;
};

TEST(KeyMap, NamedKeysGiveTheirVirtualKeyCodes) {
    const KeyCase cases[] = {
        {SDLK_TAB, 9},
        {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},
        {SDLK_ESCAPE, 27},
        {SDLK_LEFT, 37},
        {SDLK_UP, 38},
        {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},
        {SDLK_SPACE, 32},
        {SDLK_BACKSPACE, 8},
        {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},
        {SDLK_RCTRL, 17},
        {SDLK_LALT, 18},
        {SDLK_RALT, 18},
        {SDLK_PAUSE, 19},
        {SDLK_CAPSLOCK, 20},
        {SDLK_PAGEUP, 33},
        {SDLK_PAGEDOWN, 34},
        {SDLK_END, 35},
        {SDLK_HOME, 36},
        {SDLK_PRINTSCREEN, 44},
        {SDLK_INSERT, 45},
        {SDLK_DELETE, 46},
        {SDLK_LGUI, 91},
        {SDLK_RGUI, 92},
        {SDLK_APPLICATION, 93},
        {SDLK_KP_MULTIPLY, 106},
        {SDLK_KP_PLUS, 107},
        {SDLK_KP_MINUS, 109},
        {SDLK_KP_PERIOD, 110},
        {SDLK_KP_DIVIDE, 111},
        {SDLK_NUMLOCKCLEAR, 144},
        {SDLK_SCROLLLOCK, 145},
        {SDLK_SEMICOLON, 186},
        {SDLK_EQUALS, 187},
        {SDLK_COMMA, 188},
        {SDLK_MINUS, 189},
        {SDLK_PERIOD, 190},
        {SDLK_SLASH, 191},
        {SDLK_BACKQUOTE, 192},
        {SDLK_LEFTBRACKET, 219},
        {SDLK_BACKSLASH, 220},
        {SDLK_RIGHTBRACKET, 221},
        {SDLK_QUOTE, 222},
    };
    // The key's name is added to a failure, since the two numbers alone don't show which row
    // broke.
    for (const KeyCase& c : cases)
        EXPECT_EQ(ptc_virtual_key(c.key), c.vk) << SDL_GetKeyName(c.key);
}

TEST(KeyMap, RangesOfDigitsLettersKeypadAndFunctionKeys) {
    const char* digits = "0123456789";
    for (int i = 0; i < 10; ++i) {
        // SDL uses the character itself as the keycode of a digit key, so the char passes straight
        // in. '7' is 55, which is also the expected 48 + 7.
        EXPECT_EQ(ptc_virtual_key(digits[i]), 48 + i);
        // These are listed by name because SDL numbers the keypad from 1 to 9 and puts 0 last, so
        // SDLK_KP_0 + i would run into other keys.
        const SDL_Keycode keypad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                      SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
        EXPECT_EQ(ptc_virtual_key(keypad[i]), 96 + i);
    }
    // SDL's letter keycodes are the lower-case characters, while the expected codes are the
    // upper-case ones: 'c' is 99 and must give 67.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(ptc_virtual_key(SDLK_a + i), 65 + i) << char('a' + i);
    // Function keys carry scancode-based keycodes with a gap between F12 and F13, so F13 and above
    // can't be reached by counting on from SDLK_F1.
    const SDL_Keycode function_keys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                         SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ptc_virtual_key(function_keys[i]), 112 + i) << "F" << i + 1;
    // The expected codes have no such gap: F13 is 112 + 12 and F24 is 112 + 23.
    EXPECT_EQ(ptc_virtual_key(SDLK_F13), 124);
    EXPECT_EQ(ptc_virtual_key(SDLK_F24), 135);
}

// A key whose own code has no virtual-key code (a letter of another alphabet) gives the code
// of the US key at its place; a key that has neither gives 0.
TEST(KeyMap, UnknownKeycodesFallBackToTheKeysPlace) {
    const SDL_Keycode o_umlaut = 0xf6;
    EXPECT_EQ(ptc_virtual_key(o_umlaut, SDL_SCANCODE_SEMICOLON), 186);
    EXPECT_EQ(ptc_virtual_key(o_umlaut, SDL_SCANCODE_Q), 'Q');
    // On a French layout the key at the place of the US 1 types '&' unshifted, so the place has to
    // supply the digit.
    EXPECT_EQ(ptc_virtual_key('&', SDL_SCANCODE_1), '1');
    EXPECT_EQ(ptc_virtual_key('&', SDL_SCANCODE_0), '0');
    EXPECT_EQ(ptc_virtual_key(SDLK_UNKNOWN, SDL_SCANCODE_NONUSBACKSLASH), 226);
    // The key's own code wins over its place.
    EXPECT_EQ(ptc_virtual_key(SDLK_z, SDL_SCANCODE_Y), 'Z');
    // Without a place there is nothing to fall back on, so the same keycode that gave 186 and 'Q'
    // above gives 0.
    EXPECT_EQ(ptc_virtual_key(o_umlaut), 0);
    EXPECT_EQ(ptc_virtual_key(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), 0);
}

} // namespace
