// A display console without a window: every presented frame goes to the installed target
// (a video file's encoder, a test's record), at once, without waiting for a display.
#include "platform/ptc_console_impl.h"

namespace {
ConsoleTarget* console_target = nullptr; // given to consoles that open now
} // namespace

void ptc_set_console_target(ConsoleTarget* target) {
    console_target = target;
}

ConsoleTarget* ptc_console_target() {
    return console_target;
}

void DisplayConsoleImpl::open_on_target(int width, int height, const PixelFormat& format) {
    pixels = std::make_unique<PixelSurface>(width, height, format);
    try {
        console_target->open(width, height);
    } catch (...) {
        pixels.reset();
        throw;
    }
    target = console_target;
    renderer_choice = "none: no window, the frames go to a target";
}

void DisplayConsoleImpl::present_to_target() {
    target->present(*pixels);
}
