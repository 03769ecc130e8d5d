// The display console over SDL2: a window or desktop full screen showing the console's
// pixels scaled with their aspect kept, presents paced to the display, and the keyboard as
// Windows virtual-key codes.
#include "platform/app_icon.h"
#include "platform/dialogs.h"
#include "platform/ptc_console_impl.h"
#include "platform/window_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int DEFAULT_REFRESH_HZ = 60;

PtcFrameObserver frame_observer = nullptr; // told of every presented frame
void* frame_observer_context = nullptr;
PtcOptionObserver option_observer = nullptr; // told of every console option
void* option_observer_context = nullptr;
bool renderer_always = false; // tests: present through the renderer even on the processor

[[noreturn]] void throw_quit() {
    throw ptc::DynamicError("quit");
}

bool is_rgb32(const PixelFormat& format) {
    return format.bits() == 32 && format.red() == 0x00ff0000 && format.green() == 0x0000ff00 &&
           format.blue() == 0x000000ff;
}

// OpenGL's name for the implementation behind the renderer ("llvmpipe (LLVM 15.0.6, 256
// bits)", a graphics card's name), or "" for a renderer that does not draw through OpenGL.
std::string gl_implementation(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return "";
    constexpr unsigned GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    // The renderer's context is current once it has been made.
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(GL_RENDERER_NAME) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether an OpenGL implementation rasterises on the processor (Mesa's llvmpipe, softpipe and
// swrast, SwiftShader). Through one, every present uploads the frame, draws it as a textured
// quad on several threads and reads it back for the X server: several times the work of a
// plain copy of the frame into the window's shared-memory image.
bool is_software_rasteriser(const std::string& gl_name) {
    for (const char* known :
         {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (gl_name.find(known) != std::string::npos)
            return true;
    return false;
}

} // namespace

[[noreturn]] void ptc_throw_sdl_error() {
    const char* message = SDL_GetError();
    throw ptc::DynamicError(message && *message ? message : "SDL error");
}

SDL_Rect ptc_fit_frame(int frame_w, int frame_h, int window_w, int window_h) {
    const double scale = std::min(double(window_w) / frame_w, double(window_h) / frame_h);
    SDL_Rect place;
    place.w = std::max(1, static_cast<int>(frame_w * scale));
    place.h = std::max(1, static_cast<int>(frame_h * scale));
    place.x = (window_w - place.w) / 2;
    place.y = (window_h - place.h) / 2;
    return place;
}

void DisplayConsoleImpl::close() {
    if (frame)
        SDL_FreeSurface(frame);
    frame = nullptr;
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
    target = nullptr;
    window = nullptr;
    video = false;
    pixels.reset();
    renderer_choice.clear();
    fullscreen = false;
    covering_display = false;
    frame_place = SDL_Rect{};
    show_cursor(true);
}

void DisplayConsoleImpl::check_usable() const {
    if (quit)
        throw_quit();
    if (!window && !target)
        throw ptc::DynamicError("console is not open");
}

// Hidden until the renderer is made: making it may replace the window with one of another
// visual, and a window that comes and goes confuses window managers. Always a window of the
// frame's size first; full screen is entered once the window exists, since only then can the
// console tell whether anyone manages windows. A window in a host keeps the frame's size: the
// host scales it.
void DisplayConsoleImpl::create_window(const char* title, int width, int height) {
    const bool resizable = windowed && !window_in_host();
    const Uint32 flags = SDL_WINDOW_HIDDEN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, flags);
    if (!window)
        ptc_throw_sdl_error();
    set_icon();
}

// Where a window manager runs it makes the window cover the screen; where none does, the
// request would go unheard, so the console places a borderless window over the display. In a
// host (a web page) full screen is the host's to give.
void DisplayConsoleImpl::enter_fullscreen() {
    if (window_in_host()) {
        fullscreen = window_host_fullscreen();
        last_motion = SDL_GetPerformanceCounter();
        return;
    }
    SDL_GetWindowPosition(window, &window_place.x, &window_place.y);
    SDL_GetWindowSize(window, &window_place.w, &window_place.h);
    if (window_manager_running(window)) {
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            ptc_throw_sdl_error();
    } else {
        SDL_Rect display{};
        const int index = std::max(0, SDL_GetWindowDisplayIndex(window));
        if (SDL_GetDisplayBounds(index, &display) != 0)
            ptc_throw_sdl_error();
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
        SDL_RaiseWindow(window);
        covering_display = true;
    }
    fullscreen = true;
    last_motion = SDL_GetPerformanceCounter();
}

// Back to the window as it was before full screen, resizable, at its place and size.
void DisplayConsoleImpl::leave_fullscreen() {
    if (covering_display)
        SDL_SetWindowBordered(window, SDL_TRUE);
    else if (SDL_SetWindowFullscreen(window, 0) != 0)
        ptc_throw_sdl_error();
    covering_display = false;
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, window_place.w, window_place.h);
    SDL_SetWindowPosition(window, window_place.x, window_place.y);
    fullscreen = false;
    show_cursor(true);
}

void DisplayConsoleImpl::toggle_fullscreen() {
    if (fullscreen)
        leave_fullscreen();
    else
        enter_fullscreen();
}

void DisplayConsoleImpl::set_icon() {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(app_icon_pixels()), APP_ICON_SIZE, APP_ICON_SIZE, 32,
        APP_ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        ptc_throw_sdl_error();
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// SDL's first choice, with vertical sync when pages asks for pacing and it is on offer.
void DisplayConsoleImpl::create_renderer(int pages) {
    if (pages >= 2)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) // no vertical sync on offer, or not asked for
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer)
        ptc_throw_sdl_error();
    SDL_RendererInfo info;
    renderer_choice = SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "?";
}

// Whether SDL's first choice draws on the processor: its own software renderer (no OpenGL
// at all, or SDL's dummy driver), or OpenGL on a software rasteriser (a virtual X server, a
// machine without a graphics driver). Either way a renderer only adds copies of the frame.
bool DisplayConsoleImpl::presents_in_software() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        return true;
    return is_software_rasteriser(gl_implementation(renderer));
}

// Presents through SDL's renderer of first choice where it draws on a graphics card; through
// the window surface where it would draw on the processor anyway.
void DisplayConsoleImpl::choose_presents(const char* title, int width, int height, int pages) {
    if (renderer_always) {
        create_renderer(pages);
        prepare_renderer(width, height);
        return;
    }
    if (window_lacks_direct_rendering(window)) {
        use_window_surface(title, width, height);
        renderer_choice = "none: the window surface (the X server offers no direct rendering)";
        return;
    }
    create_renderer(pages);
    if (presents_in_software())
        use_window_surface(title, width, height);
    else
        prepare_renderer(width, height);
}

// Drops the renderer, if any: presents copy the console's pixels straight into the window
// surface, the system's own image of the window (shared memory on X). A window that OpenGL has
// had is made afresh, and SDL must not back the surface with another OpenGL texture.
void DisplayConsoleImpl::use_window_surface(const char* title, int width, int height) {
    const std::string gl_name = renderer ? gl_implementation(renderer) : "";
    if (renderer)
        SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (!gl_name.empty()) {
        SDL_DestroyWindow(window);
        window = nullptr;
        create_window(title, width, height);
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels->pixels(), width, height, 32, width * 4,
                                               SDL_PIXELFORMAT_RGB888);
    if (!frame || SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE) != 0)
        ptc_throw_sdl_error();
    renderer_choice = gl_name.empty()
                          ? "none: the window surface, in place of SDL's software renderer"
                          : "none: the window surface, in place of OpenGL on " + gl_name;
}

// The renderer shows the frame through a streaming texture of the frame's size.
void DisplayConsoleImpl::prepare_renderer(int width, int height) {
    if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0)
        ptc_throw_sdl_error();
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!texture)
        ptc_throw_sdl_error();
}

// With vertical sync a present already waits for the display; update() still keeps three
// quarters of a refresh period between presents, in case the sync is only claimed (virtual X
// servers). Without it, update() waits out the whole period. In a host, update() waits for the
// host's next display refresh after every present instead.
void DisplayConsoleImpl::choose_pacing(int pages) {
    paced = pages >= 2 && !window_in_host();
    if (!paced)
        return;
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) != 0)
        ptc_throw_sdl_error();
    // A software renderer may list vertical sync, but nothing there waits for the display.
    const bool vsync = renderer && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                       (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    SDL_DisplayMode mode;
    int hz = DEFAULT_REFRESH_HZ;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    const uint64_t period = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(hz);
    min_interval = vsync ? period * 3 / 4 : period;
}

// Hands the console's pixels to the texture straight from their rows: SDL uploads them from
// there (glTexSubImage2D on OpenGL and WebGL), where locking the texture would first copy them
// into SDL's own buffer and upload that.
void DisplayConsoleImpl::upload() {
    const int pitch = pixels->width() * static_cast<int>(sizeof(uint32_t));
    if (SDL_UpdateTexture(texture, nullptr, pixels->pixels(), pitch) != 0)
        ptc_throw_sdl_error();
}

// The frame at the size of the renderer's output right now, proportions kept, black bars.
void DisplayConsoleImpl::present_with_renderer() {
    upload();
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0)
        ptc_throw_sdl_error();
    frame_place = ptc_fit_frame(pixels->width(), pixels->height(), out_w, out_h);
    if (SDL_RenderClear(renderer) != 0 ||
        SDL_RenderCopy(renderer, texture, nullptr, &frame_place) != 0)
        ptc_throw_sdl_error();
    wait_for_refresh();
    SDL_RenderPresent(renderer);
}

// The part of the window surface that shows: all of it, unless the window on the screen is
// smaller than SDL believes (a request for full screen that nobody honoured). The image goes
// to the window's top-left corner, so its top-left part is what shows.
SDL_Rect visible_part(SDL_Window* window, const SDL_Surface* screen) {
    SDL_Rect part{0, 0, screen->w, screen->h};
    int real_w = 0, real_h = 0;
    if (window_real_size(window, &real_w, &real_h) && real_w > 0 && real_h > 0) {
        part.w = std::min(part.w, real_w);
        part.h = std::min(part.h, real_h);
    }
    return part;
}

// One copy of the frame into the window surface: straight at the window's size, otherwise
// scaled smoothly into the largest area of its proportions between black bars.
void DisplayConsoleImpl::present_to_window_surface() {
    SDL_Surface* screen = SDL_GetWindowSurface(window); // made again after a resize
    if (!screen)
        ptc_throw_sdl_error();
    SDL_Rect visible = visible_part(window, screen);
    SDL_Rect place = ptc_fit_frame(frame->w, frame->h, visible.w, visible.h);
    frame_place = place;
    int failed = 0;
    if (place.w != screen->w || place.h != screen->h)
        failed |= SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    if (place.w == frame->w && place.h == frame->h)
        failed |= SDL_BlitSurface(frame, nullptr, screen, &place);
    else if (screen->format->format == frame->format->format)
        failed |= SDL_SoftStretchLinear(frame, nullptr, screen, &place);
    else
        failed |= SDL_BlitScaled(frame, nullptr, screen, &place);
    if (failed)
        ptc_throw_sdl_error();
    wait_for_refresh();
    if (SDL_UpdateWindowSurface(window) != 0)
        ptc_throw_sdl_error();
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

DisplayConsole::DisplayConsole() : impl_(std::make_unique<DisplayConsoleImpl>()) {}

DisplayConsole::~DisplayConsole() {
    impl_->close();
    ptc_clear_input();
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
    if (c.window || c.target)
        throw ptc::DynamicError("console is already open");
    if (width <= 0 || height <= 0)
        throw ptc::DynamicError("invalid console size");
    if (!is_rgb32(format))
        throw ptc::DynamicError("unsupported pixel format");
    c.quit = false;
    if (ptc_console_target()) {
        c.open_on_target(width, height, format);
        return;
    }
    try {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            ptc_throw_sdl_error();
        c.video = true;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        c.pixels = std::make_unique<PixelSurface>(width, height, format);
        c.create_window(title, width, height);
        c.choose_presents(title, width, height, pages);
        c.choose_pacing(pages);
        if (!c.windowed)
            c.enter_fullscreen();
        SDL_ShowWindow(c.window);
    } catch (...) {
        c.close();
        throw;
    }
    SDL_StopTextInput();
    c.last_present = 0;
}

void DisplayConsole::update() {
    DisplayConsoleImpl& c = *impl_;
    c.check_usable();
    if (c.target) {
        c.present_to_target();
        c.after_present();
        return;
    }
    if (c.renderer)
        c.present_with_renderer();
    else
        c.present_to_window_surface();
    window_wait_for_host();
    c.last_present = SDL_GetPerformanceCounter();
    c.take_events();
    c.hide_idle_cursor();
    c.after_present();
}

// Whoever waits for a presented frame: the key source, then the frame observer.
void DisplayConsoleImpl::after_present() {
    ptc_queue_source_key();
    if (frame_observer)
        frame_observer(*pixels, frame_observer_context);
}

bool DisplayConsole::key() {
    DisplayConsoleImpl& c = *impl_;
    c.check_usable();
    if (ptc_waiting_keys() == 0 && !c.target) {
        c.take_events();
        c.check_usable();
    }
    return ptc_waiting_keys() > 0;
}

KeyEvent DisplayConsole::read() {
    DisplayConsoleImpl& c = *impl_;
    c.check_usable();
    KeyEvent event(0, false, false, false);
    while (!ptc_take_queued_key(&event)) {
        if (c.target) // nobody can type into a console without a window
            throw ptc::DynamicError("no key is waiting");
        // A host delivers input only while the program waits in it, so there the wait is the
        // host's next display refresh.
        if (window_in_host())
            window_wait_for_host();
        else
            SDL_WaitEventTimeout(nullptr, 100);
        c.take_events();
        c.check_usable();
    }
    return event;
}

bool DisplayConsole::fullscreen() const {
    return impl_->fullscreen;
}

int DisplayConsole::width() const {
    return impl_->pixels ? impl_->pixels->width() : 0;
}

int DisplayConsole::height() const {
    return impl_->pixels ? impl_->pixels->height() : 0;
}

const std::string& DisplayConsole::renderer() const {
    return impl_->renderer_choice;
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

void ptc_present_through_renderer(bool always) {
    renderer_always = always;
}

void ptc_set_frame_observer(PtcFrameObserver observer, void* context) {
    frame_observer = observer;
    frame_observer_context = context;
}

void ptc::DynamicError::report() const {
    std::fprintf(stderr, "Error: %s\n", message());
    std::fflush(stderr);
    MessageBoxA(nullptr, message(), "Error", MB_OK | MB_ICONERROR);
}
