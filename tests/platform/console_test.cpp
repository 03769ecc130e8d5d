// The display console with SDL's dummy video driver: keys in and out, presented pixels, the
// closed window, failures, the frame observer and the error report.
#include "platform/ptc.h"
#include "tests/support/recording_target.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const PixelFormat RGB32(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
const char* const TITLE = "Tarnholm 2001 Zaridudoduv";

class Console : public ::testing::Test {
protected:
    void SetUp() override { use_headless_sdl(); }

    void open_windowed() {
        EXPECT_TRUE(console.option("DirectX"));
        EXPECT_TRUE(console.option("windowed output"));
        console.open(TITLE, 800, 600, RGB32, 2);
    }

    DisplayConsole console;
};

void push_key(SDL_Keycode key, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, Uint16 mod = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void push_key_release(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The SDL window that carries this title; null when there is none.
SDL_Window* find_window(const char* title) {
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && std::string(SDL_GetWindowTitle(window)) == title)
            return window;
    }
    return nullptr;
}

// The colour at (x, y) of a window's surface, as 0xRRGGBB.
uint32_t pixel_shown(const SDL_Surface* screen, int x, int y) {
    Uint8 r = 0, g = 0, b = 0;
    const auto* row = static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch;
    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(row + x * 4), screen->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

std::string quit_message(const std::function<void()>& call) {
    try {
        call();
    } catch (const ptc::DynamicError& error) {
        return error.message();
    }
    return "(no error)";
}

TEST_F(Console, OpensAWindowWithTheTitleAndTheSize) {
    open_windowed();
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(console.width(), 800);
    EXPECT_EQ(console.height(), 600);
    EXPECT_EQ(console.surface().width(), 800);
    console.update();
}

TEST_F(Console, FullScreenCoversTheDesktop) {
    EXPECT_TRUE(console.option("DirectX"));
    console.open(TITLE, 800, 600, RGB32, 2);
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    console.update();
}

TEST_F(Console, UnknownOptionsAreRefused) {
    EXPECT_FALSE(console.option("triple buffering"));
}

TEST_F(Console, PresentedPixelsEqualTheFrame) {
    open_windowed();
    PixelSurface frame(800, 600, RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            frame.pixels()[y * 800 + x] =
                uint32_t(x * 7 + y) << 8 ^ uint32_t(x) << 16 ^ uint32_t(y * 3);
    frame.copy(console);
    console.update();

    // The dummy driver has no graphics card: the console presents into the window surface.
    SDL_Surface* screen = SDL_GetWindowSurface(find_window(TITLE));
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    std::vector<uint32_t> shown(800 * 600);
    ASSERT_EQ(SDL_ConvertPixels(800, 600, screen->format->format, screen->pixels, screen->pitch,
                                SDL_PIXELFORMAT_RGB888, shown.data(), 800 * 4),
              0)
        << SDL_GetError();
    int differences = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        if ((shown[i] & 0xffffff) != (frame.pixels()[i] & 0xffffff) && differences++ < 5)
            ADD_FAILURE() << "pixel " << i % 800 << "," << i / 800 << " shows " << std::hex
                          << shown[i] << " instead of " << frame.pixels()[i];
}

// A window of other proportions shows the whole frame scaled to its height, centred between
// black bars, as the display's own scaling would.
TEST_F(Console, AResizedWindowShowsTheFrameScaledBetweenBars) {
    open_windowed();
    EXPECT_NE(console.renderer(), "");
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 300);
    std::fill_n(console.surface().pixels(), 800 * 600, 0x00c08040u);
    console.update();

    SDL_Surface* screen = SDL_GetWindowSurface(window);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    ASSERT_EQ(screen->w, 800);
    ASSERT_EQ(screen->h, 300);
    auto shown = [&](int x, int y) { return pixel_shown(screen, x, y); };
    // The picture is 400 x 300, from x 200 to 599.
    for (int y : {0, 150, 299}) {
        EXPECT_EQ(shown(0, y), 0u);
        EXPECT_EQ(shown(199, y), 0u);
        EXPECT_EQ(shown(200, y), 0xc08040u);
        EXPECT_EQ(shown(599, y), 0xc08040u);
        EXPECT_EQ(shown(600, y), 0u);
        EXPECT_EQ(shown(799, y), 0u);
    }
}

TEST_F(Console, KeysComeOutOneAtATimeInTheOrderPressed) {
    open_windowed();
    EXPECT_FALSE(console.key());
    push_key(SDLK_LEFT);
    push_key(SDLK_RETURN);
    push_key_release(SDLK_RETURN);
    push_key(SDLK_KP_ENTER);
    push_key(SDLK_F1);
    push_key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    push_key('2', SDL_SCANCODE_2, KMOD_LCTRL | KMOD_RALT);
    push_key(0xf6, SDL_SCANCODE_SEMICOLON);
    console.update();

    std::vector<int> codes;
    while (console.key()) {
        KeyEvent key = console.read();
        codes.push_back(key.code());
        if (key.code() == 16) {
            EXPECT_TRUE(key.shift());
            EXPECT_FALSE(key.control());
        }
        if (key.code() == 50) {
            EXPECT_TRUE(key.control());
            EXPECT_TRUE(key.alt());
            EXPECT_FALSE(key.shift());
        }
    }
    EXPECT_EQ(codes, (std::vector<int>{37, 13, 13, 112, 16, 50, 186}));
}

TEST_F(Console, KeyTakesInPressesWithoutAnUpdate) {
    open_windowed();
    push_key(SDLK_ESCAPE);
    ASSERT_TRUE(console.key());
    push_key(SDLK_UP);
    EXPECT_EQ(console.read().code(), 27);
    ASSERT_TRUE(console.key());
    EXPECT_EQ(console.read().code(), 38);
    EXPECT_FALSE(console.key());
}

TEST_F(Console, QueuedKeysJoinTheTypedOnes) {
    ptc_queue_key(KeyEvent(39, false, false, false)); // before the console opens
    open_windowed();
    push_key(SDLK_DOWN);
    ptc_queue_key(KeyEvent(9, false, false, false));
    console.update();
    ASSERT_TRUE(console.key());
    EXPECT_EQ(console.read().code(), 39);
    EXPECT_EQ(console.read().code(), 9);
    EXPECT_EQ(console.read().code(), 40);
    EXPECT_FALSE(console.key());
}

TEST_F(Console, DestroyingTheConsoleDropsWaitingKeys) {
    {
        DisplayConsole first;
        first.option("windowed output");
        first.open(TITLE, 800, 600, RGB32, 2);
        ptc_queue_key(KeyEvent(65, false, false, false));
    }
    open_windowed();
    EXPECT_FALSE(console.key());
}

TEST_F(Console, QuitEventRaisesQuitFromTheNextCall) {
    open_windowed();
    console.update();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(quit_message([&] { console.key(); }), "quit");
    EXPECT_EQ(quit_message([&] { console.update(); }), "quit");
    EXPECT_EQ(quit_message([&] { console.read(); }), "quit");
}

TEST_F(Console, ClosingTheWindowRaisesQuit) {
    open_windowed();
    push_key(SDLK_a);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(find_window(TITLE));
    SDL_PushEvent(&close);
    console.update(); // presents, then takes in the close
    EXPECT_EQ(quit_message([&] { console.key(); }), "quit");
}

TEST_F(Console, CallsBeforeOpenFailWithoutQuit) {
    const std::string message = quit_message([&] { console.update(); });
    EXPECT_NE(message, "quit");
    EXPECT_NE(message, "(no error)");
    EXPECT_NE(quit_message([&] { console.key(); }), "(no error)");
    EXPECT_THROW(console.surface(), ptc::DynamicError);
    EXPECT_EQ(console.width(), 0);
}

TEST_F(Console, OpeningTwiceOrWithAnotherFormatFails) {
    DisplayConsole other;
    EXPECT_THROW(other.open(TITLE, 800, 600, PixelFormat(16, 0xf800, 0x07e0, 0x001f, 0), 2),
                 ptc::DynamicError);
    EXPECT_THROW(other.open(TITLE, 0, 600, RGB32, 2), ptc::DynamicError);
    open_windowed();
    EXPECT_THROW(console.open(TITLE, 800, 600, RGB32, 2), ptc::DynamicError);
}

TEST_F(Console, SdlFailureCarriesSdlsMessage) {
    set_env("SDL_VIDEODRIVER", "no-such-driver");
    const std::string message = quit_message([&] { console.open(TITLE, 800, 600, RGB32, 2); });
    EXPECT_NE(message.find("no-such-driver"), std::string::npos) << message;
    // The console is left closed and can be opened once a driver is there.
    use_headless_sdl();
    open_windowed();
    console.update();
}

struct Observed {
    int frames = 0;
    uint32_t first_pixel = 0;
};

void observe(const PixelSurface& presented, void* context) {
    auto& seen = *static_cast<Observed*>(context);
    ++seen.frames;
    seen.first_pixel = presented.pixels()[0];
    if (seen.frames == 2)
        ptc_queue_key(KeyEvent(112, false, false, false));
}

TEST_F(Console, FrameObserverSeesEveryPresentedFrame) {
    open_windowed();
    Observed seen;
    ptc_set_frame_observer(observe, &seen);
    console.surface().pixels()[0] = 0x123456;
    console.update();
    EXPECT_EQ(seen.frames, 1);
    EXPECT_EQ(seen.first_pixel, 0x123456u);
    EXPECT_FALSE(console.key());
    console.update();
    ASSERT_TRUE(console.key());
    EXPECT_EQ(console.read().code(), 112);
    ptc_set_frame_observer(nullptr, nullptr);
    console.update();
    EXPECT_EQ(seen.frames, 2);
}

// Alt+Enter and F11 are the console's own keys: they switch full screen on and off and never
// reach the key queue; the window comes back at the size it had.
TEST_F(Console, FullScreenKeysSwitchTheWindowAndAreNotQueued) {
    open_windowed();
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 640, 480);
    console.update();
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        bool fullscreen_after;
    } presses[] = {
        {SDLK_F11, 0, true},
        {SDLK_F11, 0, false},
        {SDLK_RETURN, KMOD_LALT, true},
        {SDLK_KP_ENTER, KMOD_RALT, false},
    };
    for (const auto& press : presses) {
        push_key(press.key, SDL_SCANCODE_UNKNOWN, press.mod);
        console.update();
        const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        EXPECT_EQ(fullscreen, press.fullscreen_after) << press.key;
        EXPECT_EQ(console.fullscreen(), press.fullscreen_after) << press.key;
        EXPECT_FALSE(console.key()) << press.key;
        if (!fullscreen) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            EXPECT_EQ(w, 640);
            EXPECT_EQ(h, 480);
            EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
        }
    }
    // Return without Alt is an ordinary key.
    push_key(SDLK_RETURN);
    EXPECT_TRUE(console.key());
    EXPECT_EQ(console.read().code(), 13);
    EXPECT_FALSE(console.fullscreen());
}

// (SDL's dummy driver cannot make a window resizable after the fact; X11 can.)
TEST_F(Console, StartedInFullScreenComesBackAsAWindowOfTheFramesSize) {
    console.option("DirectX");
    console.open(TITLE, 800, 600, RGB32, 2);
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(console.fullscreen());
    push_key(SDLK_F11);
    console.update();
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(console.fullscreen());
}

// In full screen the pointer hides after two seconds at rest and shows on motion; in a window
// it stays.
TEST_F(Console, PointerHidesAtRestInFullScreenOnly) {
    console.option("DirectX");
    console.open(TITLE, 800, 600, RGB32, 2);
    console.update();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_Delay(2100);
    console.update();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    console.update();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_Delay(2100);
    push_key(SDLK_F11); // to a window, after two seconds at rest
    console.update();
    console.update();
    EXPECT_FALSE(console.fullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

void push_press(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void push_wheel(int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A press comes back in the frame's own pixels, through the scaling of the last present; a
// press on the bars around the frame is not reported.
TEST_F(Console, PressesMapBackToTheFrameAndTheBarsTakeNone) {
    open_windowed();
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    struct Press {
        int window_x, window_y;
        bool reported;
        int frame_x, frame_y;
    };
    const struct {
        int w, h;
        std::vector<Press> presses;
    } cases[] = {
        {800, 600, {{0, 0, true, 0, 0}, {799, 599, true, 799, 599}, {400, 300, true, 400, 300}}},
        // Twice the frame's size: each frame pixel covers two.
        {1600,
         1200,
         {{1, 1, true, 0, 0}, {1599, 1199, true, 799, 599}, {801, 265, true, 400, 132}}},
        // Bars left and right: the frame is 400 x 300 from x 200.
        {800,
         300,
         {{199, 150, false, 0, 0},
          {200, 0, true, 0, 0},
          {599, 299, true, 798, 598},
          {600, 10, false, 0, 0}}},
        // Bars above and below: the frame is 400 x 300 from y 150.
        {400,
         600,
         {{10, 149, false, 0, 0},
          {10, 150, true, 20, 0},
          {399, 449, true, 798, 598},
          {10, 450, false, 0, 0}}},
    };
    for (const auto& c : cases) {
        SDL_SetWindowSize(window, c.w, c.h);
        console.update();
        for (const Press& p : c.presses) {
            push_press(p.window_x, p.window_y);
            PointerEvent event{};
            const bool reported = console.pointer(&event);
            EXPECT_EQ(reported, p.reported)
                << c.w << "x" << c.h << " at " << p.window_x << "," << p.window_y;
            if (reported && p.reported) {
                EXPECT_EQ(event.kind, PointerEvent::PRESS);
                EXPECT_EQ(event.x, p.frame_x) << c.w << "x" << c.h << " at " << p.window_x;
                EXPECT_EQ(event.y, p.frame_y) << c.w << "x" << c.h << " at " << p.window_y;
            }
        }
    }
    // Only the main button presses; the wheel turns either way; keys are not pointer actions.
    push_press(10, 10, SDL_BUTTON_RIGHT);
    push_wheel(-2);
    push_wheel(1);
    push_key(SDLK_LEFT);
    PointerEvent event{};
    ASSERT_TRUE(console.pointer(&event));
    EXPECT_EQ(event.kind, PointerEvent::WHEEL_DOWN);
    ASSERT_TRUE(console.pointer(&event));
    EXPECT_EQ(event.kind, PointerEvent::WHEEL_UP);
    EXPECT_FALSE(console.pointer(&event));
    EXPECT_EQ(console.read().code(), 37);
}

// The renderer's path fits the frame to the window as the window surface's does, and a press
// maps back through it. (SDL's software renderer draws into the window surface, where the
// test reads what it shows.)
TEST_F(Console, TheRendererFitsTheFrameToTheWindowToo) {
    ptc_present_through_renderer(true);
    open_windowed();
    ptc_present_through_renderer(false);
    EXPECT_EQ(console.renderer(), "software");
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    for (int pass = 0; pass < 2; ++pass) { // the second present after a resize follows it too
        SDL_SetWindowSize(window, pass == 0 ? 800 : 1200, 300);
        std::fill_n(console.surface().pixels(), 800 * 600, 0x00c08040u);
        console.update();
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    ASSERT_EQ(screen->w, 1200);
    auto shown = [&](int x, int y) { return pixel_shown(screen, x, y); };
    // The frame is 400 x 300, from x 400 to 799.
    for (int y : {0, 150, 299}) {
        EXPECT_EQ(shown(399, y), 0u);
        EXPECT_EQ(shown(400, y), 0xc08040u);
        EXPECT_EQ(shown(799, y), 0xc08040u);
        EXPECT_EQ(shown(800, y), 0u);
    }
    push_press(600, 150);
    PointerEvent event{};
    ASSERT_TRUE(console.pointer(&event));
    EXPECT_EQ(event.x, 400);
    EXPECT_EQ(event.y, 300);
    push_press(300, 150);
    EXPECT_FALSE(console.pointer(&event));
}

void push_finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// On a touch screen a finger that barely moves taps where it went down; one drawn sideways
// across a tenth of the frame (in frame pixels, through the present's scaling) swipes that way;
// anything else (a drag up or down, a short slide) is nothing. A second finger on the screen
// changes nothing, and the presses SDL makes up from fingers are not taken twice.
TEST_F(Console, FingersTapAndSwipe) {
    open_windowed();
    SDL_Window* window = find_window(TITLE);
    ASSERT_NE(window, nullptr);
    using Kind = PointerEvent::Kind;
    const struct {
        const char* what;
        int window_w, window_h;
        float x0, y0, x1, y1; // fractions of the window
        bool reported;
        Kind kind;
        int x, y; // a tap's frame pixel
    } gestures[] = {
        {"a tap", 800, 600, 0.5f, 0.5f, 0.5f, 0.5f, true, PointerEvent::PRESS, 400, 300},
        {"a tap that wavers", 800, 600, 0.25f, 0.5f, 0.26f, 0.51f, true, PointerEvent::PRESS, 200,
         300},
        {"a swipe towards the left", 800, 600, 0.8f, 0.5f, 0.6f, 0.52f, true,
         PointerEvent::SWIPE_LEFT, 0, 0},
        {"a swipe towards the right", 800, 600, 0.2f, 0.5f, 0.4f, 0.5f, true,
         PointerEvent::SWIPE_RIGHT, 0, 0},
        {"a slide too short to swipe", 800, 600, 0.5f, 0.5f, 0.44f, 0.5f, false,
         PointerEvent::PRESS, 0, 0},
        {"a drag downwards", 800, 600, 0.5f, 0.2f, 0.55f, 0.6f, false, PointerEvent::PRESS, 0, 0},
        // The frame 800 x 600 between bars: the same slide is 96 frame pixels.
        {"the slide in a wide window", 1600, 600, 0.5f, 0.5f, 0.44f, 0.5f, true,
         PointerEvent::SWIPE_LEFT, 0, 0},
        {"a tap on a bar", 1600, 600, 0.1f, 0.5f, 0.1f, 0.5f, false, PointerEvent::PRESS, 0, 0},
    };
    for (const auto& g : gestures) {
        SDL_SetWindowSize(window, g.window_w, g.window_h);
        console.update();
        push_finger(SDL_FINGERDOWN, 7, g.x0, g.y0);
        push_finger(SDL_FINGERUP, 7, g.x1, g.y1);
        PointerEvent event{};
        const bool reported = console.pointer(&event);
        EXPECT_EQ(reported, g.reported) << g.what;
        if (!reported || !g.reported)
            continue;
        EXPECT_EQ(event.kind, g.kind) << g.what;
        if (g.kind == PointerEvent::PRESS) {
            EXPECT_EQ(event.x, g.x) << g.what;
            EXPECT_EQ(event.y, g.y) << g.what;
        }
    }
    SDL_SetWindowSize(window, 800, 600);
    console.update();
    push_finger(SDL_FINGERDOWN, 1, 0.1f, 0.5f);
    push_finger(SDL_FINGERDOWN, 2, 0.9f, 0.5f);
    push_finger(SDL_FINGERUP, 2, 0.3f, 0.5f);
    push_finger(SDL_FINGERUP, 1, 0.1f, 0.5f);
    SDL_Event made_up{};
    made_up.type = SDL_MOUSEBUTTONDOWN;
    made_up.button.which = SDL_TOUCH_MOUSEID;
    made_up.button.button = SDL_BUTTON_LEFT;
    made_up.button.x = 700;
    made_up.button.y = 300;
    ASSERT_EQ(SDL_PushEvent(&made_up), 1);
    PointerEvent event{};
    ASSERT_TRUE(console.pointer(&event));
    EXPECT_EQ(event.kind, PointerEvent::PRESS);
    EXPECT_EQ(event.x, 80);
    EXPECT_FALSE(console.pointer(&event));
}

TEST(DynamicError, ReportShowsAnErrorBoxAndWritesToStandardError) {
    ScriptedDialogs dialogs;
    ptc::DynamicError error("No available video device");
    EXPECT_STREQ(error.message(), "No available video device");
    ::testing::internal::CaptureStderr();
    error.report();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("No available video device"), std::string::npos);
    ASSERT_EQ(dialogs.message_boxes().size(), 1u);
    EXPECT_EQ(dialogs.message_boxes()[0].text, "No available video device");
    EXPECT_EQ(dialogs.message_boxes()[0].type & MB_ICONERROR, MB_ICONERROR);
}

} // namespace

namespace {

// A key source that gives its keys in order, one whenever asked, and counts the asks.
class ListedKeys final : public KeySource {
public:
    explicit ListedKeys(std::vector<int> codes) : codes_(std::move(codes)) {}
    bool next_key(int* code) override {
        ++asked;
        if (next_ >= codes_.size())
            return false;
        *code = codes_[next_++];
        return true;
    }
    int asked = 0;

private:
    std::vector<int> codes_;
    size_t next_ = 0;
};

// Every key waiting on the console, oldest first.
std::vector<int> waiting_keys(DisplayConsole& console) {
    std::vector<int> codes;
    while (console.key())
        codes.push_back(console.read().code());
    return codes;
}

TEST_F(Console, WithATargetItMakesNoWindowAndPresentsToTheTarget) {
    RecordingTarget target;
    console.option("windowed output");
    console.open(TITLE, 320, 200, RGB32, 2);
    EXPECT_EQ(find_window(TITLE), nullptr);
    EXPECT_EQ(target.opens, 1);
    EXPECT_EQ(target.width, 320);
    EXPECT_EQ(target.height, 200);
    EXPECT_EQ(console.width(), 320);
    EXPECT_FALSE(console.fullscreen());
    console.surface().pixels()[5] = 0x00abcdef;
    console.update();
    console.surface().pixels()[5] = 0x00123456;
    console.update();
    ASSERT_EQ(target.frames.size(), 2u);
    EXPECT_EQ(target.frames[0][5], 0x00abcdefu);
    EXPECT_EQ(target.frames[1][5], 0x00123456u);

    // Keys come from the queue alone; with none waiting there is nothing to wait for.
    EXPECT_FALSE(console.key());
    ptc_queue_key(KeyEvent(39, false, false, false));
    EXPECT_EQ(waiting_keys(console), std::vector<int>{39});
    const std::string message = quit_message([&] { console.read(); });
    EXPECT_NE(message, "quit");
    EXPECT_NE(message, "(no error)");
    PointerEvent action{};
    EXPECT_FALSE(console.pointer(&action));
}

TEST_F(Console, ATargetsQuitEndsTheRunFromUpdate) {
    RecordingTarget target;
    target.on_present = [](int index) {
        if (index == 1)
            throw ptc::DynamicError("quit");
    };
    console.open(TITLE, 800, 600, RGB32, 2);
    console.update();
    EXPECT_EQ(quit_message([&] { console.update(); }), "quit");
}

TEST_F(Console, AKeySourceGivesOneKeyAfterEachPresent) {
    RecordingTarget target;
    ListedKeys source({38, 40, 39});
    ptc_set_key_source(&source);
    console.open(TITLE, 800, 600, RGB32, 2);
    EXPECT_FALSE(console.key()) << "nothing before the first present";
    console.update();
    EXPECT_EQ(waiting_keys(console), std::vector<int>{38});
    console.update();
    console.update();
    EXPECT_EQ(waiting_keys(console), (std::vector<int>{40, 39}));
    console.update();
    EXPECT_EQ(waiting_keys(console), std::vector<int>{});
    EXPECT_EQ(source.asked, 4);
    EXPECT_EQ(ptc_key_source(), &source);
    ptc_set_key_source(nullptr);
}

// The reader's key press, click, wheel turn or touch takes over from the source and acts as
// usual; the full-screen keys do not.
TEST_F(Console, TheReadersFirstActionRemovesTheKeySource) {
    const struct {
        const char* what;
        std::function<void()> act;
        bool takes_over;
    } cases[] = {
        {"a key", [] { push_key(SDLK_RIGHT); }, true},
        {"a click", [] { push_press(400, 300); }, true},
        {"the wheel", [] { push_wheel(-1); }, true},
        {"a touch", [] { push_finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f); }, true},
        {"a key queued as the reader's", [] { ptc_queue_key(KeyEvent(37, false, false, false)); },
         true},
        {"F11, the console's own", [] { push_key(SDLK_F11); }, false},
        {"the pointer moving",
         [] {
             SDL_Event event{};
             event.type = SDL_MOUSEMOTION;
             SDL_PushEvent(&event);
         },
         false},
    };
    open_windowed();
    for (const auto& c : cases) {
        ListedKeys source({9, 9, 9});
        ptc_set_key_source(&source);
        console.update();
        ASSERT_EQ(waiting_keys(console), std::vector<int>{9}) << c.what;
        c.act();
        console.update();
        std::vector<int> keys = waiting_keys(console);
        EXPECT_EQ(ptc_key_source() == nullptr, c.takes_over) << c.what;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 9), c.takes_over ? 0 : 1) << c.what;
        ptc_set_key_source(nullptr);
        if (console.fullscreen())
            push_key(SDLK_F11), console.update();
        waiting_keys(console);
        PointerEvent action{};
        while (console.pointer(&action)) {
        }
    }
}

} // namespace
