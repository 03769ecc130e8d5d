// The image decoders on the sample report's own pictures. LoadTarga on every piece of
// artwork, stored in an archive of its own so that only the Targa decoder (and the fetch of
// the bytes) is measured, against a memcpy of the same decoded pixel bytes between reused
// buffers. LoadJpeg on the 38 photographs, against a direct libjpeg-turbo decode of the same
// bytes (already in memory) into a reused RGB buffer.
#include "bench/bench_archive.h"
#include "bench/bench_table.h"
#include "pak/pak.h"
#include "resources/jpeg.h"
#include "resources/resource_loader.h"
#include "resources/targa.h"
#include "tools/pak_writer/pak_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures the Targa and JPEG decoders over whole sets of pictures, one pass over a set being one
// iteration. The sets are built on first use and then shared by the benchmarks, the archive
// builder and the summary line, so nothing may change them afterwards. Each benchmark reports the
// work of one pass, in decoded bytes for Targa and in pixels for JPEG, and a benchmark and its
// baseline must count in the same unit. main names the pairs to compare.
struct Picture {
    std::string name;
    std::vector<uint8_t> bytes; // the file
    int width = 0, height = 0;
};

std::vector<Picture> sample_pictures(const char* suffix) {
    std::vector<Picture> pictures;
    // The bytes are moved rather than copied, as the entries are not used again. Width and height
    // stay 0 until the caller fills them in.
    for (SampleEntry& e : bench_sample_entries(suffix))
        pictures.push_back({e.name, std::move(e.bytes)});
    return pictures;
}

const std::vector<Picture>& targa_set() {
    static const std::vector<Picture> set = [] {
        std::vector<Picture> pictures = sample_pictures(".tga");
        for (Picture& p : pictures) {
            // A Targa header holds the width at bytes 12 and 13 and the height at 14 and 15, low
            // byte first: 0x20, 0x03 gives 0x0320, or 800. Each file must therefore be at least 16
            // bytes long.
            p.width = p.bytes[12] | p.bytes[13] << 8;
            p.height = p.bytes[14] | p.bytes[15] << 8;
        }
        return pictures;
    }();
    return set;
}

const std::vector<Picture>& photo_set() {
    static const std::vector<Picture> set = [] {
        std::vector<Picture> pictures = sample_pictures(".jpg");
        std::vector<uint8_t> samples;
        // A JPEG has no fixed place for its size, so each photograph is decoded once to learn it.
        // The samples themselves are discarded, and one buffer serves them all.
        for (Picture& p : pictures)
            bench_direct_jpeg_decode(p.bytes, samples, &p.width, &p.height);
        return pictures;
    }();
    return set;
}

double total_pixels(const std::vector<Picture>& set) {
    double total = 0;
    for (const Picture& p : set)
        total += double(p.width) * p.height;
    return total;
}

// The artwork as archive entries, stored (not packed), so that only decoding is measured.
std::vector<PakSourceEntry> stored_artwork() {
    // The entries get copies of the bytes, leaving the shared set intact for the in-memory
    // benchmark.
    std::vector<PakSourceEntry> entries;
    for (const Picture& p : targa_set())
        entries.push_back({p.name, "", p.bytes, PackMethod::Stored});
    return entries;
}

void BM_LoadTarga(benchmark::State& state) {
    // Built outside the loop, so writing and opening the archive is not timed. It must outlive the
    // loop, which loads from it by name.
    BenchArchive archive(stored_artwork());
    for (auto _ : state) {
        for (const Picture& p : targa_set()) {
            std::unique_ptr<RawImage> image = LoadTarga(p.name.c_str());
            benchmark::DoNotOptimize(image.get());
        }
    }
    // Four bytes a pixel, the same size the memcpy baseline copies.
    bench_set_work(state, total_pixels(targa_set()) * 4);
}

void BM_TargaDecodeInMemory(benchmark::State& state) {
    for (auto _ : state) {
        for (const Picture& p : targa_set()) {
            // Skips the archive, so the gap between this and BM_LoadTarga is the cost of fetching
            // the bytes. The image is allocated and freed inside the timed loop in both.
            std::unique_ptr<RawImage> image = targa_decode(p.bytes.data(), p.bytes.size());
            benchmark::DoNotOptimize(image.get());
        }
    }
    bench_set_work(state, total_pixels(targa_set()) * 4);
}

void BM_MemcpyTargaPixels(benchmark::State& state) {
    // One pair of buffers, sized for the largest picture, serves them all, so the loop allocates
    // nothing. An 800 x 600 picture, for instance, needs 1,920,000 bytes.
    size_t largest = 0;
    for (const Picture& p : targa_set())
        largest = std::max(largest, size_t(p.width) * p.height * 4);
    std::vector<uint8_t> from(largest, 7), to(largest);
    for (auto _ : state) {
        for (const Picture& p : targa_set()) {
            std::memcpy(to.data(), from.data(), size_t(p.width) * p.height * 4);
            benchmark::ClobberMemory();
        }
    }
    bench_set_work(state, total_pixels(targa_set()) * 4);
}

void BM_LoadJpeg(benchmark::State& state) {
    if (!pak_init(bench_sample_report(), "/nonexistent/"))
        std::abort();
    for (auto _ : state) {
        for (const Picture& p : photo_set()) {
            // A failed load would return early and look fast, so it aborts instead.
            std::unique_ptr<RawImage> image = LoadJpeg(p.name.c_str());
            if (!image)
                std::abort();
            benchmark::DoNotOptimize(image.get());
        }
    }
    bench_set_work(state, total_pixels(photo_set()));
    pak_shutdown();
}

void BM_DirectJpegDecode(benchmark::State& state) {
    // Declared outside the loop so that the buffer is kept from one photograph to the next, unlike
    // LoadJpeg, which returns a new image each time.
    std::vector<uint8_t> samples;
    int width = 0, height = 0;
    for (auto _ : state) {
        for (const Picture& p : photo_set()) {
            bench_direct_jpeg_decode(p.bytes, samples, &width, &height);
            benchmark::ClobberMemory();
        }
    }
    bench_set_work(state, total_pixels(photo_set()));
}

BENCHMARK(BM_LoadTarga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TargaDecodeInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyTargaPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectJpegDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Both Targa rows share the memcpy baseline and are counted in bytes; the JPEG row is counted
    // in pixels. The unit strings have to follow what the benchmarks pass to bench_set_work.
    return bench_main(
        argc, argv,
        {{"LoadTarga, sample artwork (stored)", "BM_LoadTarga", "memcpy of the pixel bytes",
          "BM_MemcpyTargaPixels", RowKind::Slower, 0, "B"},
         {"targa_decode, same files in memory", "BM_TargaDecodeInMemory",
          "memcpy of the pixel bytes", "BM_MemcpyTargaPixels", RowKind::Slower, 0, "B"},
         {"LoadJpeg, 38 sample photographs", "BM_LoadJpeg", "direct libjpeg-turbo decode",
          "BM_DirectJpegDecode", RowKind::Slower, 1.1, "px"}},
        [] {
            std::printf("artwork: %zu Targa images, %.0f pixels; photographs: %zu, %.0f pixels\n",
                        targa_set().size(), total_pixels(targa_set()), photo_set().size(),
                        total_pixels(photo_set()));
        });
}
