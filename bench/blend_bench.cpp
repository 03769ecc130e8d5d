// The row blends on a 256-pixel row, scalar reference against the vector versions, and the
// sample report's three pulsing flares drawn into an 800 x 600 frame, against the same draws
// through the scalar reference.
#include "bench/bench_table.h"
#include "bench/blend_rows.h"
#include "pak/pak.h"
#include "platform/perf_counter.h"
#include "render/blend.h"
#include "render/flares.h"
#include "render/image_surface.h"
#include "render/sprite.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Each row routine goes through run_blend or run_intensity, which build identical seeded rows, so
// variants differ only in the code being timed. The two flare benchmarks share FlareScene, which
// keeps the process-wide archive open for its lifetime: one calls the renderer's own draw, the
// other repeats the clipping and intensity steps by hand. Work is counted in pixels, so that times
// become rates. main pairs benchmarks by their registered names, so renaming one of these
// functions means changing its table row too.
void run_blend(benchmark::State& state, void (*routine)(uint32_t*, const uint32_t*, int)) {
    BlendRows rows;
    for (auto _ : state) {
        // The destination is not reset between iterations: each call blends over the previous
        // result, and only the first sees the random row.
        routine(rows.destination.data(), rows.source.data(), BLEND_ROW);
        // Together with the clobber below, this makes the written pixels count as observed, so the
        // compiler cannot drop the blend.
        benchmark::DoNotOptimize(rows.destination.data());
        benchmark::ClobberMemory();
    }
    bench_set_work(state, BLEND_ROW);
}

void run_intensity(benchmark::State& state,
                   void (*routine)(uint32_t*, const uint32_t*, int, uint32_t)) {
    BlendRows rows;
    // The intensity byte is repeated in all four bytes: 0.6 * 255 = 153 = 0x99.
    const uint32_t k4 = 0x99999999u; // intensity 0.6
    for (auto _ : state) {
        routine(rows.destination.data(), rows.source.data(), BLEND_ROW, k4);
        benchmark::DoNotOptimize(rows.destination.data());
        benchmark::ClobberMemory();
    }
    bench_set_work(state, BLEND_ROW);
}

void BM_BlendRowScalar(benchmark::State& state) {
    run_blend(state, blend_row_scalar);
}
void BM_BlendRowSse2(benchmark::State& state) {
    run_blend(state, blend_row_sse2);
}
void BM_BlendRowAvx2(benchmark::State& state) {
    // Checked at run time, because executing AVX2 instructions on a processor without them would
    // kill the whole program. The return comes before the timing loop, so a skipped benchmark
    // yields no time.
    if (!blend_has_avx2())
        return state.SkipWithError("no AVX2 on this processor");
    run_blend(state, blend_row_avx2);
}
// No table row in main names this benchmark or BM_BlendRowIntensity.
void BM_BlendRow(benchmark::State& state) {
    run_blend(state, blend_row);
}
void BM_BlendRowIntensityScalar(benchmark::State& state) {
    run_intensity(state, blend_row_intensity_scalar);
}
void BM_BlendRowIntensitySse2(benchmark::State& state) {
    run_intensity(state, blend_row_intensity_sse2);
}
void BM_BlendRowIntensityAvx2(benchmark::State& state) {
    if (!blend_has_avx2())
        return state.SkipWithError("no AVX2 on this processor");
    run_intensity(state, blend_row_intensity_avx2);
}
void BM_BlendRowIntensity(benchmark::State& state) {
    run_intensity(state, blend_row_intensity);
}

BENCHMARK(BM_BlendRowScalar);
BENCHMARK(BM_BlendRowSse2);
BENCHMARK(BM_BlendRowAvx2);
BENCHMARK(BM_BlendRow);
BENCHMARK(BM_BlendRowIntensityScalar);
BENCHMARK(BM_BlendRowIntensitySse2);
BENCHMARK(BM_BlendRowIntensityAvx2);
BENCHMARK(BM_BlendRowIntensity);

// The sample report's three flares, loaded as the viewer loads them, and a frame.
struct FlareScene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(800 * 600, 0xff203040u);
    std::unique_ptr<Sprite> sprites[FLARE_COUNT];
    FlareScene() {
        // The archive has to be open before load_sprite runs, and it stays open for flares_load in
        // BM_FlaresPulsing.
        if (!pak_init(bench_sample_report(), "/nonexistent/"))
            std::abort();
        for (int n = 0; n < FLARE_COUNT; ++n) {
            sprites[n] = load_sprite(("flare" + std::to_string(n + 1) + ".tga").c_str());
            if (!sprites[n])
                std::abort();
        }
    }
    ~FlareScene() { pak_shutdown(); }
    // Pixels that one draw of the three flares blends, after clipping.
    double blended_pixels() const {
        double total = 0;
        for (int n = 0; n < FLARE_COUNT; ++n) {
            const SpriteClip c = sprites[n]->clip(800, 600, FLARE_X[n], FLARE_Y[n]);
            // The clip bounds are inclusive, hence the + 1: sx0 = 0 and sx1 = 99 make 100 columns.
            total += double(c.sx1 - c.sx0 + 1) * (c.sy1 - c.sy0 + 1);
        }
        return total;
    }
    // flares_draw_pulsing is given no positions, so these must match its own for both benchmarks
    // to draw the same pixels.
    static constexpr int FLARE_X[FLARE_COUNT] = {0, 562, 547};
    static constexpr int FLARE_Y[FLARE_COUNT] = {72, 515, 10};
};

// A clock that moves on between readings, so that the pulse changes from frame to frame.
class BenchClock final : public PerfClock {
public:
    int64_t frequency() const override { return 1000000000; }
    // Advances before returning, so the first reading is 1234567; at this frequency each reading
    // is about 1.23 ms after the last.
    int64_t count() override { return now += 1234567; }

private:
    int64_t now = 0;
};

// The viewer's own per-frame draw, through the vector blends the processor offers.
void BM_FlaresPulsing(benchmark::State& state) {
    FlareScene scene;
    flares_load();
    BenchClock clock;
    // Installed before the timer starts, so that the start time and later readings come from the
    // same clock.
    perf_counter_use(&clock);
    flares_start_timer();
    for (auto _ : state) {
        flares_draw_pulsing(scene.frame.data(), 800, 600, 1);
        benchmark::ClobberMemory();
    }
    bench_set_work(state, scene.blended_pixels());
    flares_release();
    // The clock is a local, so its pointer must be withdrawn before the function returns.
    perf_counter_use(nullptr);
}

// The same three draws, clipped the same way, with every row through the scalar reference.
void BM_FlaresPulsingScalar(benchmark::State& state) {
    FlareScene scene;
    double t = 0;
    for (auto _ : state) {
        for (int n = 0; n < FLARE_COUNT; ++n) {
            const Sprite& sprite = *scene.sprites[n];
            const SpriteClip c =
                sprite.clip(800, 600, FlareScene::FLARE_X[n], FlareScene::FLARE_Y[n]);
            // Multiplying by 0x01010101 copies the byte into all four positions: 0x99 becomes
            // 0x99999999.
            const uint32_t k4 =
                uint32_t(blend_intensity_byte(flares_intensity(n, t, 1))) * 0x01010101u;
            const int count = c.sx1 - c.sx0 + 1;
            // Source rows start at sy0 while destination rows start at dy: with sy0 = 5 and dy =
            // 0, source row 5 lands on frame row 0.
            for (int sy = c.sy0; sy <= c.sy1; ++sy)
                blend_row_intensity_scalar(
                    scene.frame.data() + size_t(c.dy + sy - c.sy0) * 800 + c.dx,
                    sprite.buffer() + size_t(sy) * sprite.sprite_width() + c.sx0, count, k4);
        }
        t += 0.0012;
        benchmark::ClobberMemory();
    }
    bench_set_work(state, scene.blended_pixels());
}
BENCHMARK(BM_FlaresPulsing);
BENCHMARK(BM_FlaresPulsingScalar);

} // namespace

int main(int argc, char** argv) {
    const bool avx2 = blend_has_avx2();
    std::vector<TableRow> rows = {
        {"blend_row, SSE2, 256-px row", "BM_BlendRowSse2", "scalar reference", "BM_BlendRowScalar",
         RowKind::Faster, 10, "px"},
        {"blend_row_intensity, SSE2, 256-px row", "BM_BlendRowIntensitySse2", "scalar reference",
         "BM_BlendRowIntensityScalar", RowKind::Faster, 10, "px"},
    };
    // Without AVX2 those benchmarks are skipped, so rows naming them would have no figure to show.
    if (avx2) {
        rows.push_back({"blend_row, AVX2, 256-px row", "BM_BlendRowAvx2", "scalar reference",
                        "BM_BlendRowScalar", RowKind::Faster, 20, "px"});
        rows.push_back({"blend_row_intensity, AVX2, 256-px row", "BM_BlendRowIntensityAvx2",
                        "scalar reference", "BM_BlendRowIntensityScalar", RowKind::Faster, 20,
                        "px"});
    }
    rows.push_back({std::string("three flares into 800x600 (") + (avx2 ? "AVX2" : "SSE2") + ")",
                    "BM_FlaresPulsing", "same draws, scalar rows", "BM_FlaresPulsingScalar",
                    RowKind::Faster, avx2 ? 20.0 : 10.0, "px"});
    return bench_main(argc, argv, rows);
}
