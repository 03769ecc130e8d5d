// The display console over SDL2: a window or desktop full screen showing the console's
// pixels scaled with their aspect kept, presents paced to the display, and the keyboard as
// Windows virtual-key codes.
#include "platform/app_icon.h"
#include "platform/dialogs.h"
#include "platform/ptc.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int KEY_QUEUE_SIZE = 256;
constexpr int DEFAULT_REFRESH_HZ = 60;

struct QueuedKey {
    int code;
    bool shift, control, alt;
};

QueuedKey key_queue[KEY_QUEUE_SIZE];       // waiting key presses, a ring
int key_head = 0;                          // index of the oldest
int key_count = 0;                         // how many wait
PtcFrameObserver frame_observer = nullptr; // told of every presented frame
void* frame_observer_context = nullptr;
PtcOptionObserver option_observer = nullptr; // told of every console option
void* option_observer_context = nullptr;

void push_key(const QueuedKey& key) {
    if (key_count == KEY_QUEUE_SIZE)
        return;
    key_queue[(key_head + key_count) % KEY_QUEUE_SIZE] = key;
    ++key_count;
}

QueuedKey pop_key() {
    const QueuedKey key = key_queue[key_head];
    key_head = (key_head + 1) % KEY_QUEUE_SIZE;
    --key_count;
    return key;
}

void clear_keys() {
    key_head = 0;
    key_count = 0;
}

[[noreturn]] void throw_sdl_error() {
    const char* message = SDL_GetError();
    throw ptc::DynamicError(message && *message ? message : "SDL error");
}

[[noreturn]] void throw_quit() {
    throw ptc::DynamicError("quit");
}

bool is_rgb32(const PixelFormat& format) {
    return format.bits() == 32 && format.red() == 0x00ff0000 && format.green() == 0x0000ff00 &&
           format.blue() == 0x000000ff;
}

} // namespace

struct DisplayConsoleImpl {
    bool windowed = false; // "windowed output" was asked for
    bool video = false;    // this console holds SDL's video subsystem
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<PixelSurface> pixels; // what update() presents
    bool paced = false;                   // presents wait for the display's refresh
    uint64_t min_interval = 0;            // counter ticks from one present to the next
    uint64_t last_present = 0;            // counter at the end of the last present
    bool quit = false;                    // the window was closed

    void close();
    void check_usable() const;
    void set_icon();
    void choose_pacing(int pages);
    void upload();
    void wait_for_refresh();
    void take_events();
};

void DisplayConsoleImpl::close() {
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    if (video)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    video = false;
    pixels.reset();
}

void DisplayConsoleImpl::check_usable() const {
    if (quit)
        throw_quit();
    if (!window)
        throw ptc::DynamicError("console is not open");
}

void DisplayConsoleImpl::set_icon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(app_icon_pixels()), APP_ICON_SIZE, APP_ICON_SIZE, 32,
        APP_ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        throw_sdl_error();
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// With vertical sync a present already waits for the display; update() still keeps three
// quarters of a refresh period between presents, in case the sync is only claimed (virtual X
// servers). Without it, update() waits out the whole period.
void DisplayConsoleImpl::choose_pacing(int pages) {
    paced = pages >= 2;
    if (!paced)
        return;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        throw_sdl_error();
    // A software renderer may list vertical sync, but nothing there waits for the display.
    const bool vsync =
        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    SDL_DisplayMode mode;
    int hz = DEFAULT_REFRESH_HZ;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    const uint64_t period = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(hz);
    min_interval = vsync ? period * 3 / 4 : period;
}

// Copies the console's pixels into the streaming texture, row by row at the texture's pitch.
void DisplayConsoleImpl::upload() {
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &target, &pitch) != 0)
        throw_sdl_error();
    const int width = pixels->width(), height = pixels->height();
    const uint32_t* source = pixels->pixels();
    auto* row = static_cast<uint8_t*>(target);
    for (int y = 0; y < height; ++y, row += pitch)
        std::memcpy(row, source + static_cast<size_t>(y) * width, width * sizeof(uint32_t));
    SDL_UnlockTexture(texture);
}

void DisplayConsoleImpl::wait_for_refresh() {
    if (!paced || last_present == 0)
        return;
    const uint64_t now = SDL_GetPerformanceCounter();
    const uint64_t due = last_present + min_interval;
    if (now >= due)
        return;
    const uint64_t ms = (due - now) * 1000 / SDL_GetPerformanceFrequency();
    if (ms > 0)
        SDL_Delay(static_cast<Uint32>(ms));
}

// Queues key presses (held keys repeat at the system's rate) and notes a closed window.
void DisplayConsoleImpl::take_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            quit = true;
        } else if (event.type == SDL_KEYDOWN) {
            const SDL_Keysym& key = event.key.keysym;
            push_key({ptc_virtual_key(key.sym, key.scancode), (key.mod & KMOD_SHIFT) != 0,
                      (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0});
        }
    }
}

DisplayConsole::DisplayConsole() : impl_(std::make_unique<DisplayConsoleImpl>()) {}

DisplayConsole::~DisplayConsole() {
    impl_->close();
    clear_keys();
}

bool DisplayConsole::option(const std::string& text) {
    if (option_observer)
        option_observer(text.c_str(), option_observer_context);
    if (text == "windowed output") {
        impl_->windowed = true;
        return true;
    }
    return text == "DirectX";
}

void DisplayConsole::open(const char* title, int width, int height, const PixelFormat& format,
                          int pages) {
    DisplayConsoleImpl& c = *impl_;
    if (c.window)
        throw ptc::DynamicError("console is already open");
    if (width <= 0 || height <= 0)
        throw ptc::DynamicError("invalid console size");
    if (!is_rgb32(format))
        throw ptc::DynamicError("unsupported pixel format");
    c.quit = false;
    try {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw_sdl_error();
        c.video = true;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // Hidden until the renderer is made: making it may replace the window with one of
        // another visual, and a window that comes and goes confuses window managers.
        const Uint32 flags =
            SDL_WINDOW_HIDDEN | (c.windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
        c.window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!c.window)
            throw_sdl_error();
        c.set_icon();
        if (pages >= 2)
            c.renderer = SDL_CreateRenderer(c.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!c.renderer) // no vertical sync on offer, or not asked for
            c.renderer = SDL_CreateRenderer(c.window, -1, 0);
        if (!c.renderer)
            throw_sdl_error();
        if (SDL_RenderSetLogicalSize(c.renderer, width, height) != 0 ||
            SDL_SetRenderDrawColor(c.renderer, 0, 0, 0, 255) != 0)
            throw_sdl_error();
        c.texture = SDL_CreateTexture(c.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!c.texture)
            throw_sdl_error();
        c.choose_pacing(pages);
        c.pixels = std::make_unique<PixelSurface>(width, height, format);
        SDL_ShowWindow(c.window);
    } catch (...) {
        c.close();
        throw;
    }
    if (!c.windowed)
        SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    c.last_present = 0;
}

void DisplayConsole::update() {
    DisplayConsoleImpl& c = *impl_;
    c.check_usable();
    c.upload();
    if (SDL_RenderClear(c.renderer) != 0 ||
        SDL_RenderCopy(c.renderer, c.texture, nullptr, nullptr) != 0)
        throw_sdl_error();
    c.wait_for_refresh();
    SDL_RenderPresent(c.renderer);
    c.last_present = SDL_GetPerformanceCounter();
    c.take_events();
    if (frame_observer)
        frame_observer(*c.pixels, frame_observer_context);
}

bool DisplayConsole::key() {
    DisplayConsoleImpl& c = *impl_;
    c.check_usable();
    if (key_count == 0) {
        c.take_events();
        c.check_usable();
    }
    return key_count > 0;
}

KeyEvent DisplayConsole::read() {
    DisplayConsoleImpl& c = *impl_;
    c.check_usable();
    while (key_count == 0) {
        SDL_WaitEventTimeout(nullptr, 100);
        c.take_events();
        c.check_usable();
    }
    const QueuedKey key = pop_key();
    return KeyEvent(key.code, key.shift, key.control, key.alt);
}

int DisplayConsole::width() const {
    return impl_->pixels ? impl_->pixels->width() : 0;
}

int DisplayConsole::height() const {
    return impl_->pixels ? impl_->pixels->height() : 0;
}

PixelSurface& DisplayConsole::surface() {
    if (!impl_->pixels)
        throw ptc::DynamicError("console is not open");
    return *impl_->pixels;
}

void ptc_set_option_observer(PtcOptionObserver observer, void* context) {
    option_observer = observer;
    option_observer_context = context;
}

void ptc_set_frame_observer(PtcFrameObserver observer, void* context) {
    frame_observer = observer;
    frame_observer_context = context;
}

void ptc_queue_key(const KeyEvent& event) {
    push_key({event.code(), event.shift(), event.control(), event.alt()});
}

void ptc::DynamicError::report() const {
    std::fprintf(stderr, "Error: %s\n", message());
    std::fflush(stderr);
    MessageBoxA(nullptr, message(), "Error", MB_OK | MB_ICONERROR);
}
