// One iteration of the frame pipeline on the sample report, without the present: background
// onto the frame, the menu highlight, content onto staging, staging into the frame's content
// band, the three pulsing flares, and the frame onto the console's own pixels. Against four
// memcpy calls of the same sizes between buffers of the same sizes: the copies the pipeline
// cannot do without.
#include "app/main_loop.h"
#include "app/screen.h"
#include "app/songs.h"
#include "bench/bench_table.h"
#include "pak/pak.h"
#include "render/flares.h"
#include "render/image_surface.h"
#include "sections/report.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t SCREEN_BYTES = size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 4;
constexpr size_t BAND_BYTES = size_t(CONTENT_WIDTH) * CONTENT_HEIGHT * 4;

// The viewer as start-up leaves it, on report page 1 (so a highlight is drawn), with the
// console open on SDL's dummy driver.
class Viewer {
public:
    Viewer() {
        bench_headless_sdl();
        if (!pak_init(bench_sample_report(), "/nonexistent/"))
            std::abort();
        console.option("DirectX");
        console.open("bench", SCREEN_WIDTH, SCREEN_HEIGHT, format_rgb32(), 2);
        screen_load_image(IMAGE_BACKGROUND);
        flares_load();
        screen_create_frame();
        menu_load();
        screen_create_content();
        report_load();
        screen_load_image(IMAGE_INSTRUCTIONS);
        main_loop_set_start_sections();
        songs_select_first();
        content_clear();
        flares_start_timer();
        main_loop_handle_key(KEY_ENTER); // leaves the instructions for the report
        if (main_loop_current_section() != SECTION_REPORT)
            std::abort();
    }
    ~Viewer() {
        screen_release_all();
        report_release();
        flares_release();
        pak_shutdown();
    }
    DisplayConsole console;
};

void BM_FramePipeline(benchmark::State& state) {
    Viewer viewer;
    for (auto _ : state) {
        main_loop_compose_frame();
        screen_frame()->copy(viewer.console);
        benchmark::ClobberMemory();
    }
}

void BM_FourCopies(benchmark::State& state) {
    // Five buffers as in the pipeline: background, frame, content, staging, console.
    std::vector<uint8_t> background(SCREEN_BYTES, 1), frame(SCREEN_BYTES, 2),
        content(BAND_BYTES, 3), staging(BAND_BYTES, 4), console(SCREEN_BYTES, 5);
    const size_t band_offset = size_t(CONTENT_TOP) * SCREEN_WIDTH * 4;
    for (auto _ : state) {
        std::memcpy(frame.data(), background.data(), SCREEN_BYTES);
        std::memcpy(staging.data(), content.data(), BAND_BYTES);
        std::memcpy(frame.data() + band_offset, staging.data(), BAND_BYTES);
        std::memcpy(console.data(), frame.data(), SCREEN_BYTES);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FramePipeline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourCopies)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench_main(argc, argv,
                      {{"frame pipeline, one iteration (no present)", "BM_FramePipeline",
                        "four memcpy of the same sizes", "BM_FourCopies", RowKind::Slower, 1.5}});
}
