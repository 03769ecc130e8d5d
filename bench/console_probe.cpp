// Opens the display console as the viewer does (windowed, 800 x 600, paced presents) on the
// display the environment names, presents frames for a few seconds and says which SDL
// renderer the console chose, how many frames a second it presented and the processor time
// each present took. scripts/bench runs it in the same virtual X server as the idle viewer.
//   console_probe [SECONDS]
#include "platform/ptc.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const PixelFormat rgb32(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    try {
        DisplayConsole console;
        console.option("DirectX");
        console.option("windowed output");
        console.open("console probe", 800, 600, rgb32, 2);
        PixelSurface frame(800, 600, rgb32);
        auto* pixels = static_cast<uint32_t*>(frame.lock());
        for (int i = 0; i < 800 * 600; ++i)
            pixels[i] = uint32_t(i) * 2654435761u;
        frame.unlock();
        for (int i = 0; i < 10; ++i) { // settle: the window maps, the first presents
            frame.copy(console);
            console.update();
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds();
        int presents = 0;
        double elapsed = 0;
        do {
            frame.copy(console);
            console.update();
            ++presents;
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (elapsed < seconds);
        const double cpu = cpu_seconds() - cpu_start;
        std::printf("renderer: %s\n", console.renderer().c_str());
        std::printf("presents: %.1f a second, %.3f ms of processor time each (%.1f%% of a core)\n",
                    presents / elapsed, cpu * 1e3 / presents, cpu * 100 / elapsed);
    } catch (const ptc::DynamicError& error) {
        std::fprintf(stderr, "console_probe: %s\n", error.message());
        return 1;
    }
    return 0;
}
