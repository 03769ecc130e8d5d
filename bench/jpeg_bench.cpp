// Decoding an 800 x 450 photograph: the viewer's road (LoadJpeg from the archive, and the
// in-memory decoder it ends in) against a direct libjpeg-turbo decode of the same bytes into
// an RGB buffer. Repetitions are interleaved at random and the medians' ratios printed last.
#include "bench/bench_archive.h"
#include "bench/bench_table.h"
#include "pak/pak.h"
#include "resources/jpeg.h"
#include "resources/resource_loader.h"
#include "tools/imagefile/image_write.h"
#include "tools/pak_writer/pak_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int PHOTO_WIDTH = 800;
constexpr int PHOTO_HEIGHT = 450;

// Something with the statistics of a photograph: broad soft colour fields, a mid-scale
// texture, a few hard-edged shapes and fine sensor noise. Words 0x00RRGGBB.
std::vector<uint32_t> make_photograph() {
    std::vector<uint32_t> pixels(static_cast<size_t>(PHOTO_WIDTH) * PHOTO_HEIGHT);
    uint32_t noise = 12345;
    for (int y = 0; y < PHOTO_HEIGHT; ++y) {
        for (int x = 0; x < PHOTO_WIDTH; ++x) {
            const double field_r = 120 + 70 * std::sin(x / 130.0) * std::cos(y / 90.0);
            const double field_g = 110 + 60 * std::sin((x + y) / 170.0);
            const double field_b = 100 + 80 * std::cos((x - 2 * y) / 150.0);
            const double texture = 18 * std::sin(x / 3.7 + std::sin(y / 5.3) * 2.0) *
                                   std::cos(y / 4.1 + std::cos(x / 7.9));
            const int dx = x - 520, dy = y - 200;
            const bool in_shape = dx * dx + dy * dy < 90 * 90 || (x > 80 && x < 260 && y > 260);
            noise = noise * 1103515245u + 12345u;
            const double grain = static_cast<int>((noise >> 16) & 15) - 7.5;
            auto level = [&](double base) {
                const double v = (in_shape ? 255 - base : base) + texture + grain;
                return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            pixels[static_cast<size_t>(y) * PHOTO_WIDTH + x] =
                level(field_r) << 16 | level(field_g) << 8 | level(field_b);
        }
    }
    return pixels;
}

const std::vector<uint8_t>& photograph_jpeg() {
    static const std::vector<uint8_t> bytes =
        jpeg_encode(PHOTO_WIDTH, PHOTO_HEIGHT, 3, 90, make_photograph().data());
    return bytes;
}

// A plain libjpeg-turbo decode: the library's own memory source, default parameters, every
// row straight into one RGB image.
void BM_DirectTurboDecode(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = photograph_jpeg();
    std::vector<uint8_t> image(static_cast<size_t>(PHOTO_WIDTH) * PHOTO_HEIGHT * 3);
    int width = 0, height = 0;
    for (auto _ : state) {
        bench_direct_jpeg_decode(jpeg, image, &width, &height);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}

void BM_JpegDecodeFromMemory(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = photograph_jpeg();
    for (auto _ : state) {
        auto image = jpeg_decode(jpeg.data(), jpeg.size());
        if (!image)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.get());
    }
}

void BM_LoadJpegFromArchive(benchmark::State& state) {
    BenchArchive archive({{"1.jpg", "", photograph_jpeg(), PackMethod::Stored}});
    for (auto _ : state) {
        auto image = LoadJpeg("1.jpg");
        if (!image)
            state.SkipWithError("LoadJpeg failed");
        benchmark::DoNotOptimize(image.get());
    }
}

constexpr int REPETITIONS = 15;
BENCHMARK(BM_DirectTurboDecode)->Unit(benchmark::kMicrosecond)->Repetitions(REPETITIONS);
BENCHMARK(BM_JpegDecodeFromMemory)->Unit(benchmark::kMicrosecond)->Repetitions(REPETITIONS);
BENCHMARK(BM_LoadJpegFromArchive)->Unit(benchmark::kMicrosecond)->Repetitions(REPETITIONS);

// The console report, then each median against the direct decode's median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                       run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto baseline = medians.find("BM_DirectTurboDecode");
        if (baseline == medians.end() || baseline->second.real <= 0 || baseline->second.cpu <= 0)
            return;
        std::printf("photograph %d x %d, %zu bytes; medians against the direct decode\n",
                    PHOTO_WIDTH, PHOTO_HEIGHT, photograph_jpeg().size());
        for (const auto& [name, median] : medians)
            std::printf("%-26s real %8.1f us (%.3fx)  cpu %8.1f us (%.3fx)\n", name.c_str(),
                        median.real, median.real / baseline->second.real, median.cpu,
                        median.cpu / baseline->second.cpu);
    }

private:
    struct Median {
        double real, cpu;
    };
    std::map<std::string, Median> medians;
};

} // namespace

int main(int argc, char** argv) {
    // Interleaving the repetitions spreads any drift of the machine over all three fairly;
    // a flag given on the command line still wins.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
