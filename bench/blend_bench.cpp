// The row blends on a 256-pixel row, scalar reference against the vector versions, and the
// three pulsing flares drawn into an 800 x 600 frame.
#include "pak/pak.h"
#include "platform/perf_counter.h"
#include "render/blend.h"
#include "render/flares.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ROW = 256;

struct Rows {
    std::vector<uint32_t> source, destination;
    Rows() : source(ROW), destination(ROW) {
        std::mt19937 random(42);
        for (int i = 0; i < ROW; ++i) {
            source[i] = random();
            destination[i] = random() | 0xff000000u;
        }
    }
};

void run_blend(benchmark::State& state, void (*routine)(uint32_t*, const uint32_t*, int)) {
    Rows rows;
    for (auto _ : state) {
        routine(rows.destination.data(), rows.source.data(), ROW);
        benchmark::DoNotOptimize(rows.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ROW);
}

void run_intensity(benchmark::State& state,
                   void (*routine)(uint32_t*, const uint32_t*, int, uint32_t)) {
    Rows rows;
    const uint32_t k4 = 0x99999999u; // intensity 0.6
    for (auto _ : state) {
        routine(rows.destination.data(), rows.source.data(), ROW, k4);
        benchmark::DoNotOptimize(rows.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ROW);
}

void BM_BlendRowScalar(benchmark::State& state) {
    run_blend(state, blend_row_scalar);
}
void BM_BlendRowSse2(benchmark::State& state) {
    run_blend(state, blend_row_sse2);
}
void BM_BlendRowAvx2(benchmark::State& state) {
    if (!blend_has_avx2())
        return state.SkipWithError("no AVX2 on this processor");
    run_blend(state, blend_row_avx2);
}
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

// A flare image: a round glow, premultiplied, brightest in the middle.
std::vector<uint8_t> flare_targa(int size) {
    std::vector<uint8_t> file(18 + static_cast<size_t>(size) * size * 4, 0);
    file[2] = 2; // uncompressed true colour
    file[12] = static_cast<uint8_t>(size & 0xff);
    file[13] = static_cast<uint8_t>(size >> 8);
    file[14] = file[12];
    file[15] = file[13];
    file[16] = 32;
    file[17] = 8; // eight alpha bits, bottom row first
    uint8_t* out = file.data() + 18;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - size / 2.0, dy = y - size / 2.0;
            const double glow = std::fmax(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / (size / 2.0));
            const auto a = static_cast<uint8_t>(255 * glow * glow);
            *out++ = static_cast<uint8_t>(a * 0.6);
            *out++ = static_cast<uint8_t>(a * 0.8);
            *out++ = a;
            *out++ = a;
        }
    }
    return file;
}

// Flare images in a scratch folder that the resource loader reads from.
class FlareFolder {
public:
    FlareFolder() {
        char pattern[] = "/tmp/tarnholm-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        path = pattern;
        const std::vector<uint8_t> image = flare_targa(FLARE_SIZE);
        for (int n = 1; n <= 3; ++n) {
            const std::string name = path + "/flare" + std::to_string(n) + ".tga";
            FILE* file = std::fopen(name.c_str(), "wb");
            if (!file || std::fwrite(image.data(), 1, image.size(), file) != image.size())
                std::abort();
            std::fclose(file);
        }
    }
    ~FlareFolder() {
        for (int n = 1; n <= 3; ++n)
            std::remove((path + "/flare" + std::to_string(n) + ".tga").c_str());
        rmdir(path.c_str());
    }
    std::string path;
    static constexpr int FLARE_SIZE = 256;
};

int64_t bench_counter_now = 0;
int64_t bench_counter() {
    return bench_counter_now += 1234567; // the pulse moves on between frames
}

void BM_FlaresPulsing(benchmark::State& state) {
    FlareFolder folder;
    pak_init(nullptr, (folder.path + "/").c_str());
    flares_load();
    perf_counter_override(bench_counter, 1000000000);
    flares_start_timer();
    std::vector<uint32_t> frame(800 * 600, 0xff203040u);
    for (auto _ : state) {
        flares_draw_pulsing(frame.data(), 800, 600, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames; flares " + std::to_string(FlareFolder::FLARE_SIZE) + " square");
    flares_release();
    perf_counter_override(nullptr, 0);
    pak_shutdown();
}
BENCHMARK(BM_FlaresPulsing);

} // namespace

BENCHMARK_MAIN();
