// Pixel console: the display window (or full screen), off-screen surfaces in plain memory,
// whole and area copies between them, and the keyboard. Failures throw ptc::DynamicError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ptc {

// The one error type of the graphics layer. A message of exactly "quit" means the user
// closed the window; the entry point ends without a report then.
class DynamicError {
public:
    explicit DynamicError(std::string message) : text_(std::move(message)) {}
    const char* message() const { return text_.c_str(); }
    // Shows the message in an error box and writes it to standard error.
    void report() const;

private:
    std::string text_;
};

} // namespace ptc

class PixelFormat {
public:
    PixelFormat(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
        : bits_(bits), red_(red), green_(green), blue_(blue), alpha_(alpha) {}
    int bits() const { return bits_; }
    uint32_t red() const { return red_; }
    uint32_t green() const { return green_; }
    uint32_t blue() const { return blue_; }
    uint32_t alpha() const { return alpha_; }
    bool operator==(const PixelFormat&) const = default;

private:
    int bits_;
    uint32_t red_, green_, blue_, alpha_;
};

// (left, top, right, bottom); right and bottom exclusive.
struct ScreenRect {
    ScreenRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    int left, top, right, bottom;
};

class DisplayConsole;

// width x height 32-bit pixels in plain memory, rows exactly width x 4 bytes apart.
class PixelSurface {
public:
    // Throws ptc::DynamicError for a format other than 32 bits, a negative size or no memory.
    PixelSurface(int width, int height, const PixelFormat& format);
    static std::unique_ptr<PixelSurface> create(int width, int height, const PixelFormat& format) {
        return std::make_unique<PixelSurface>(width, height, format);
    }
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;
    ~PixelSurface();

    // Address of the top-left pixel; rows are width() x 4 bytes apart. Throws if already locked.
    void* lock();
    // Ends the lock; does nothing when the surface is not locked.
    void unlock();
    bool locked() const { return locked_; }

    int width() const { return width_; }
    int height() const { return height_; }
    const PixelFormat& format() const { return format_; }

    // Whole copy; sizes that differ scale onto the whole destination (nearest neighbour).
    void copy(PixelSurface& destination) const;
    void copy(DisplayConsole& destination) const;
    // Copies area src of this surface into area dst of destination. Equal sizes copy row by
    // row; different sizes scale (nearest neighbour). Both areas are clipped to their
    // surfaces with the mapping kept; empty or inverted areas copy nothing.
    void copy_area(PixelSurface& destination, const ScreenRect& src, const ScreenRect& dst) const;
    void copy_area(DisplayConsole& destination, const ScreenRect& src, const ScreenRect& dst) const;

    // Direct access for the layer's own use and for tests; not locked.
    uint32_t* pixels() { return pixels_; }
    const uint32_t* pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    PixelFormat format_;
    uint32_t* pixels_;
    bool locked_ = false;
};

// A key press: a Windows virtual-key code and three modifier flags.
class KeyEvent {
public:
    KeyEvent(int code, bool shift, bool control, bool alt)
        : code_(code), shift_(shift), control_(control), alt_(alt) {}
    int code() const { return code_; }
    bool shift() const { return shift_; }
    bool control() const { return control_; }
    bool alt() const { return alt_; }

private:
    int code_;
    bool shift_, control_, alt_;
};

// A pointer action on the console. A press carries where it landed in the console's own
// pixels (mapped back through the present's scaling); presses on the black bars around the
// frame are never reported. On a touch screen a tap is a press where the finger went down, and
// a finger drawn sideways across a good part of the frame is a swipe towards that side. The
// wheel and swipes carry no place.
struct PointerEvent {
    enum Kind { PRESS, WHEEL_UP, WHEEL_DOWN, SWIPE_LEFT, SWIPE_RIGHT };
    Kind kind;
    int x, y;
};

struct DisplayConsoleImpl;

// The output window or full screen, and a copy destination of its own size.
class DisplayConsole {
public:
    DisplayConsole();
    ~DisplayConsole(); // closes the display
    DisplayConsole(const DisplayConsole&) = delete;
    DisplayConsole& operator=(const DisplayConsole&) = delete;

    // "DirectX" is accepted and ignored; "windowed output" asks for a resizable window
    // instead of full screen. Returns whether the option is known.
    bool option(const std::string& text);
    // Opens the display. pages 2 (or more) paces presents to the display's refresh: vertical
    // sync where the system offers it, otherwise update() waits out the rest of one refresh
    // period; fewer pages present as fast as the caller asks.
    void open(const char* title, int width, int height, const PixelFormat& format, int pages);
    // Presents the console's pixels and takes in the window's events. A console in a host (a
    // web page) first hands control back to the host until its next display refresh, on every
    // frame, late or not.
    void update();
    // True when a key press is waiting; never blocks.
    bool key();
    // The oldest waiting key press; waits for one when none is waiting.
    KeyEvent read();
    // Takes the oldest waiting pointer action into *event; false when none waits. Never blocks.
    bool pointer(PointerEvent* event);
    // Alt+Enter and F11 are the console's own keys: they switch between full screen and a
    // window (which comes back at the size it had) and are never queued; in a host (a web
    // page) they are the host's, and full screen is asked of the host. In full screen the
    // pointer hides after two seconds without motion.
    bool fullscreen() const;
    // Each of the calls above throws DynamicError("quit") once the window has been closed, and
    // DynamicError with SDL's message when the system fails.
    // Every present scales the frame to the size the window has at that moment, aspect kept,
    // between black bars; where nobody manages the windows, full screen is a window of the
    // display's size that the console places itself.

    int width() const;  // 0 until open
    int height() const; // 0 until open
    // How presents reach the display: SDL's renderer of first choice ("opengl", ...), or
    // "none: the window surface, ..." with the reason where that renderer would draw on the
    // processor; "" until open.
    const std::string& renderer() const;
    // The console's own pixels, which copies onto the console write into. Throws until open.
    PixelSurface& surface();

private:
    std::unique_ptr<DisplayConsoleImpl> impl_;
};

// Maps an SDL keycode (SDL_Keycode value) to its Windows virtual-key code. A keycode without
// one falls back to the key's position (SDL_Scancode value, US layout); 0 when neither is known.
int ptc_virtual_key(int32_t sdl_keycode, int32_t sdl_scancode = 0);

// Called after every DisplayConsole::update with the pixels just presented; tests use it to
// look at frames and to queue keys between frames. Null removes it.
using PtcFrameObserver = void (*)(const PixelSurface& presented, void* context);
void ptc_set_frame_observer(PtcFrameObserver observer, void* context);
// Makes consoles opened from now on present through SDL's renderer of first choice even where
// it draws on the processor, so tests reach that path with SDL's dummy driver. False restores
// the choice by speed.
void ptc_present_through_renderer(bool always);
// Called with every option given to a console, before the console acts on it; tests use it
// to see which options start-up passes, in which order. Null removes it.
using PtcOptionObserver = void (*)(const char* option, void* context);
void ptc_set_option_observer(PtcOptionObserver observer, void* context);
// Queues a key press as the reader's, as if it had been typed: the page's touch bar, the keys a
// pointer action gives, a test typing. The queue belongs to the process: keys queued before a
// console opens are read by it; destroying a console empties the queue. When it is full (256
// keys) further presses are dropped.
void ptc_queue_key(const KeyEvent& event);

// Where a console's frames go instead of a window: a video file's encoder, a test's record. A
// console opened while a target is installed makes no window and waits for no display: it
// hands every presented frame to the target, and its keys come from the queue alone.
class ConsoleTarget {
public:
    virtual ~ConsoleTarget() = default;
    // The console opens at this size. May throw ptc::DynamicError.
    virtual void open(int width, int height) = 0;
    // A frame is presented: the console's pixels. May throw ptc::DynamicError; "quit" ends the
    // run as a closed window does.
    virtual void present(const PixelSurface& frame) = 0;
};
// Consoles opened from now on present to target; null gives them windows again. The caller
// keeps ownership and removes the target once the consoles that use it are gone.
void ptc_set_console_target(ConsoleTarget* target);

// Keys that come from elsewhere than the reader: a tour, a timed list. A console asks its
// source once after every present and queues the key it gives, so the source's keys join the
// reader's in one queue, at most one a frame, and mean what the reader's mean. The reader's
// first key press, click, wheel turn or touch (the console's own full-screen keys aside), or a
// key queued as the reader's, removes the source: from then on the reader alone steers.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The key to queue now, when one is due: true with *code set to its virtual-key code.
    virtual bool next_key(int* code) = 0;
};
// Installs the source (null: none). The caller keeps ownership and removes it before it goes.
void ptc_set_key_source(KeySource* source);
// The installed source; null when there is none, or since the reader took over.
KeySource* ptc_key_source();
