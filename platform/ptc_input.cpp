// The console's input: key presses as Windows virtual-key codes in a queue, the console's own
// full-screen keys, pointer presses and the wheel mapped back to the frame, taps and sideways
// swipes on touch screens, and the pointer hidden in full screen while it rests.
#include "platform/ptc_console_impl.h"
#include "platform/window_system.h"

#include <cmath>

namespace {

constexpr int KEY_QUEUE_SIZE = 256;
constexpr int POINTER_QUEUE_SIZE = 32;
constexpr uint64_t CURSOR_REST_SECONDS = 2;
// A finger that travels less than this, in frame pixels, taps where it went down.
constexpr double TAP_TRAVEL = 24;
// A finger drawn sideways at least this far (a tenth of the frame's width), and more than
// twice as far as up or down, swipes.
constexpr double SWIPE_TRAVEL = 80;

struct QueuedKey {
    int code;
    bool shift, control, alt;
};

// A queue of fixed room, oldest first; a push into a full queue is dropped.
template <typename T, int N> struct Ring {
    T items[N];
    int head = 0;  // index of the oldest
    int count = 0; // how many wait

    void push(const T& item) {
        if (count == N)
            return;
        items[(head + count) % N] = item;
        ++count;
    }
    T pop() {
        const T item = items[head];
        head = (head + 1) % N;
        --count;
        return item;
    }
    void clear() { head = count = 0; }
};

Ring<QueuedKey, KEY_QUEUE_SIZE> key_queue;            // waiting key presses
Ring<PointerEvent, POINTER_QUEUE_SIZE> pointer_queue; // waiting pointer actions
KeySource* key_source = nullptr; // keys not the reader's; null once the reader acts

} // namespace

void ptc_clear_input() {
    key_queue.clear();
    pointer_queue.clear();
}

int ptc_waiting_keys() {
    return key_queue.count;
}

bool ptc_take_queued_key(KeyEvent* event) {
    if (key_queue.count == 0)
        return false;
    const QueuedKey key = key_queue.pop();
    *event = KeyEvent(key.code, key.shift, key.control, key.alt);
    return true;
}

void ptc_set_key_source(KeySource* source) {
    key_source = source;
}

KeySource* ptc_key_source() {
    return key_source;
}

void ptc_reader_acted() {
    key_source = nullptr;
}

void ptc_queue_source_key() {
    int code = 0;
    if (key_source && key_source->next_key(&code))
        key_queue.push({code, false, false, false});
}

void ptc_queue_key(const KeyEvent& event) {
    ptc_reader_acted();
    key_queue.push({event.code(), event.shift(), event.control(), event.alt()});
}

bool DisplayConsole::pointer(PointerEvent* event) {
    DisplayConsoleImpl& c = *impl_;
    c.check_usable();
    if (pointer_queue.count == 0 && !c.target) {
        c.take_events();
        c.check_usable();
    }
    if (pointer_queue.count == 0)
        return false;
    *event = pointer_queue.pop();
    return true;
}

// Alt+Enter and F11 switch full screen and stop there; true when the key was one of them. In a
// host they are the host's keys and mean nothing here.
bool DisplayConsoleImpl::take_console_key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool switch_key =
        sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER));
    if (!switch_key)
        return false;
    if (!key.repeat && !window_in_host()) // a held key switches once
        toggle_fullscreen();
    return true;
}

// A press at a place of the window, kept when it lands on the frame.
void DisplayConsoleImpl::take_press(int window_x, int window_y) {
    // Presents place the frame in the renderer's output pixels, which may be finer than the
    // window's coordinates on screens of high density.
    int window_w = 0, window_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window, &window_w, &window_h);
    if (!renderer || SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0)
        out_w = window_w, out_h = window_h;
    const int64_t x = window_w > 0 ? int64_t{window_x} * out_w / window_w : window_x;
    const int64_t y = window_h > 0 ? int64_t{window_y} * out_h / window_h : window_y;
    const SDL_Rect& place = frame_place;
    if (place.w <= 0 || place.h <= 0 || x < place.x || y < place.y || x >= place.x + place.w ||
        y >= place.y + place.h)
        return;
    const int frame_x = static_cast<int>((x - place.x) * pixels->width() / place.w);
    const int frame_y = static_cast<int>((y - place.y) * pixels->height() / place.h);
    pointer_queue.push({PointerEvent::PRESS, frame_x, frame_y});
}

// How many of the frame's pixels one pixel of the window covers, through the scaling of the
// last present.
double DisplayConsoleImpl::frame_pixels_per_window_pixel() {
    int window_w = 0, window_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window, &window_w, &window_h);
    if (!renderer || SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0)
        out_w = window_w;
    if (window_w <= 0 || frame_place.w <= 0)
        return 1.0;
    return double(out_w) / window_w * pixels->width() / frame_place.w;
}

void DisplayConsoleImpl::take_finger_down(const SDL_TouchFingerEvent& touch) {
    if (touching) // a second finger: the first one's gesture goes on
        return;
    touching = true;
    finger = touch.fingerId;
    finger_x = touch.x;
    finger_y = touch.y;
}

// The finger's way from where it went down makes a tap there, a swipe, or nothing (a drag up
// or down, or a wavering one).
void DisplayConsoleImpl::take_finger_up(const SDL_TouchFingerEvent& touch) {
    if (!touching || touch.fingerId != finger)
        return;
    touching = false;
    int window_w = 0, window_h = 0;
    SDL_GetWindowSize(window, &window_w, &window_h);
    const double scale = frame_pixels_per_window_pixel();
    const double dx = (touch.x - finger_x) * window_w * scale;
    const double dy = (touch.y - finger_y) * window_h * scale;
    if (std::abs(dx) < TAP_TRAVEL && std::abs(dy) < TAP_TRAVEL) {
        take_press(static_cast<int>(finger_x * window_w), static_cast<int>(finger_y * window_h));
        return;
    }
    if (std::abs(dx) >= SWIPE_TRAVEL && std::abs(dx) > 2 * std::abs(dy))
        pointer_queue.push({dx < 0 ? PointerEvent::SWIPE_LEFT : PointerEvent::SWIPE_RIGHT, 0, 0});
}

void DisplayConsoleImpl::show_cursor(bool shown) {
    if (shown != cursor_shown)
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    cursor_shown = shown;
}

void DisplayConsoleImpl::hide_idle_cursor() {
    if (!fullscreen || !cursor_shown)
        return;
    const uint64_t rest = SDL_GetPerformanceFrequency() * CURSOR_REST_SECONDS;
    if (SDL_GetPerformanceCounter() - last_motion >= rest)
        show_cursor(false);
}

// Queues key presses (held keys repeat at the system's rate) and pointer actions, and notes a
// closed window.
void DisplayConsoleImpl::take_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                quit = true;
            break;
        case SDL_KEYDOWN: {
            if (take_console_key(event.key))
                break;
            ptc_reader_acted();
            const SDL_Keysym& key = event.key.keysym;
            key_queue.push({ptc_virtual_key(key.sym, key.scancode), (key.mod & KMOD_SHIFT) != 0,
                            (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0});
            break;
        }
        case SDL_MOUSEMOTION:
            last_motion = SDL_GetPerformanceCounter();
            show_cursor(true);
            break;
        case SDL_MOUSEBUTTONDOWN:
            ptc_reader_acted();
            // Presses SDL makes up from a touch screen's fingers are taken as fingers.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                take_press(event.button.x, event.button.y);
            break;
        case SDL_FINGERDOWN:
            ptc_reader_acted();
            take_finger_down(event.tfinger);
            break;
        case SDL_FINGERUP:
            take_finger_up(event.tfinger);
            break;
        case SDL_MOUSEWHEEL: {
            // Positive is a turn away from the user (up), unless the system flips the wheel.
            const int up =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (up != 0)
                ptc_reader_acted();
            if (up != 0)
                pointer_queue.push(
                    {up > 0 ? PointerEvent::WHEEL_UP : PointerEvent::WHEEL_DOWN, 0, 0});
            break;
        }
        default:
            break;
        }
    }
}
