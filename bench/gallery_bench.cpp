// Steps through the sample report's gallery, as the right arrow key makes them. A step onto
// a cached neighbour decodes nothing: it frees the picture that is no longer a neighbour,
// queues the new one and copies the picture into the content surface; its baseline is that
// copy alone. A step onto a picture that is not cached decodes it at once; its baseline is a
// direct libjpeg-turbo decode of the same photograph. Only the step itself is timed: the
// decodes of the next frame (gallery_load_pending) and the set-up are not.
#include "app/screen.h"
#include "bench/bench_table.h"
#include "pak/pak.h"
#include "render/image_surface.h"
#include "sections/gallery.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// The sample report's archive as the process-wide one, and a content surface.
class Gallery {
public:
    Gallery() {
        if (!pak_init(bench_sample_report(), "/nonexistent/"))
            std::abort();
        gallery_reset();
    }
    ~Gallery() {
        gallery_reset();
        pak_shutdown();
    }
    std::unique_ptr<PixelSurface> content =
        PixelSurface::create(CONTENT_WIDTH, CONTENT_HEIGHT, format_rgb32());
};

void BM_GalleryStepCached(benchmark::State& state) {
    Gallery gallery;
    gallery_show(*gallery.content, GALLERY_STAY);
    gallery_load_pending();
    for (auto _ : state) {
        bench_timed(state, [&] { gallery_show(*gallery.content, GALLERY_NEXT); });
        gallery_load_pending(); // the next frame's decode of the new neighbour
    }
}

// The copy a step makes: a cached photograph into its place in the content surface.
void BM_GalleryDrawOnly(benchmark::State& state) {
    Gallery gallery;
    int index = 0;
    for (auto _ : state) {
        gallery_set_current(index);
        gallery_show(*gallery.content, GALLERY_STAY);
        const PixelSurface& picture = *gallery_picture(index);
        const ScreenRect source(0, 0, picture.width(), picture.height());
        const ScreenRect destination = gallery_destination(picture.width(), picture.height());
        bench_timed(state, [&] { picture.copy_area(*gallery.content, source, destination); });
        index = (index + 1) % GALLERY_SIZE;
    }
}

void BM_GalleryStepUncached(benchmark::State& state) {
    Gallery gallery;
    int index = 0;
    for (auto _ : state) {
        gallery_reset();
        gallery_set_current(index);
        bench_timed(state, [&] { gallery_show(*gallery.content, GALLERY_NEXT); });
        index = (index + 1) % GALLERY_SIZE;
    }
}

// The photographs in the order the uncached steps reach them: 2.jpg, 3.jpg, ... 1.jpg.
const std::vector<std::vector<uint8_t>>& photographs() {
    static const std::vector<std::vector<uint8_t>> set = [] {
        std::vector<SampleEntry> entries = bench_sample_entries(".jpg");
        std::vector<std::vector<uint8_t>> bytes(GALLERY_SIZE);
        for (int n = 0; n < GALLERY_SIZE; ++n) {
            const std::string name = std::to_string((n + 1) % GALLERY_SIZE + 1) + ".jpg";
            for (SampleEntry& e : entries)
                if (e.name == name)
                    bytes[n] = e.bytes;
            if (bytes[n].empty())
                std::abort();
        }
        return bytes;
    }();
    return set;
}

void BM_DirectJpegDecodeStep(benchmark::State& state) {
    std::vector<uint8_t> samples(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3); // the largest
    int width = 0, height = 0, index = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& jpeg = photographs()[index];
        bench_timed(state, [&] { bench_direct_jpeg_decode(jpeg, samples, &width, &height); });
        benchmark::ClobberMemory();
        index = (index + 1) % GALLERY_SIZE;
    }
}

// Whole rounds of the gallery, so that every photograph weighs the same in each median.
constexpr int ROUNDS = 4;
BENCHMARK(BM_GalleryStepCached)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(GALLERY_SIZE* ROUNDS);
BENCHMARK(BM_GalleryDrawOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(GALLERY_SIZE* ROUNDS);
BENCHMARK(BM_GalleryStepUncached)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(GALLERY_SIZE* ROUNDS);
BENCHMARK(BM_DirectJpegDecodeStep)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(GALLERY_SIZE* ROUNDS);

} // namespace

int main(int argc, char** argv) {
    return bench_main(
        argc, argv,
        {{"gallery step onto a cached neighbour", "BM_GalleryStepCached",
          "the picture's copy alone", "BM_GalleryDrawOnly", RowKind::Slower, 0, "", 1e-3},
         {"gallery step onto an uncached picture", "BM_GalleryStepUncached",
          "direct libjpeg-turbo decode", "BM_DirectJpegDecodeStep", RowKind::Slower}});
}
