// The archive's decoders on the sample report's artwork (every Targa entry), output bytes per
// second: lzw_unpack, and the zlib path of PakArchive::read, each against zlib's own
// uncompress of the same source bytes into a new buffer from the same allocator.
#include "bench/bench_table.h"
#include "pak/lzw.h"
#include "pak/pak.h"
#include "tools/pak_writer/pak_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One piece of artwork: its bytes and both packings of them.
struct Artwork {
    std::string name;
    uint32_t flags;              // how the sample report stores it
    std::vector<uint8_t> source; // the Targa file
    std::vector<uint8_t> lzw;    // as lzw_pack packs it
    std::vector<uint8_t> zlib;   // as the archive writer packs it with zlib
};

const std::vector<Artwork>& artwork() {
    static const std::vector<Artwork> set = [] {
        std::vector<Artwork> pieces;
        for (SampleEntry& e : bench_sample_entries(".tga")) {
            Artwork a{e.name, e.flags, std::move(e.bytes), {}, {}};
            a.lzw = lzw_pack(a.source.data(), a.source.size());
            a.zlib = pak_pack_data(a.source, PackMethod::Zlib).bytes;
            pieces.push_back(std::move(a));
        }
        return pieces;
    }();
    return set;
}

double total_source_bytes(bool zlib_entries_only) {
    double total = 0;
    for (const Artwork& a : artwork())
        if (!zlib_entries_only || pak_entry_method(a.flags) == PAK_FLAG_ZLIB)
            total += double(a.source.size());
    return total;
}

// Inflates a zlib stream into a new buffer, as the archive's zlib path does.
ByteBuffer inflate_new(const std::vector<uint8_t>& packed, size_t size) {
    ByteBuffer out = byte_buffer_alloc(size);
    uLongf length = size;
    if (!out || uncompress(out.get(), &length, packed.data(), packed.size()) != Z_OK)
        std::abort();
    return out;
}

void BM_LzwUnpackArtwork(benchmark::State& state) {
    for (auto _ : state) {
        for (const Artwork& a : artwork()) {
            uint32_t size = 0;
            ByteBuffer out = lzw_unpack(a.lzw.data(), uint32_t(a.lzw.size()), &size);
            benchmark::DoNotOptimize(out.get());
        }
    }
    bench_set_work(state, total_source_bytes(false));
}

void BM_UncompressArtwork(benchmark::State& state) {
    for (auto _ : state) {
        for (const Artwork& a : artwork()) {
            ByteBuffer out = inflate_new(a.zlib, a.source.size());
            benchmark::DoNotOptimize(out.get());
        }
    }
    bench_set_work(state, total_source_bytes(false));
}

// The sample report's zlib entries read through the process-wide archive, as file_load asks.
void BM_PakReadZlibArtwork(benchmark::State& state) {
    if (!pak_init(bench_sample_report(), "/nonexistent/"))
        std::abort();
    PakArchive& archive = pak_global_archive();
    for (auto _ : state) {
        for (const Artwork& a : artwork()) {
            if (pak_entry_method(a.flags) != PAK_FLAG_ZLIB)
                continue;
            ByteBuffer out = archive.read(a.name.c_str());
            benchmark::DoNotOptimize(out.get());
        }
    }
    bench_set_work(state, total_source_bytes(true));
    pak_shutdown();
}

void BM_UncompressZlibEntries(benchmark::State& state) {
    for (auto _ : state) {
        for (const Artwork& a : artwork()) {
            if (pak_entry_method(a.flags) != PAK_FLAG_ZLIB)
                continue;
            ByteBuffer out = inflate_new(a.zlib, a.source.size());
            benchmark::DoNotOptimize(out.get());
        }
    }
    bench_set_work(state, total_source_bytes(true));
}

BENCHMARK(BM_LzwUnpackArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncompressArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PakReadZlibArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncompressZlibEntries)->Unit(benchmark::kMillisecond);

// What the benchmarks work on, said once they have it.
void describe_artwork() {
    double lzw_bytes = 0, zlib_bytes = 0;
    for (const Artwork& a : artwork()) {
        lzw_bytes += double(a.lzw.size());
        zlib_bytes += double(a.zlib.size());
    }
    std::printf("artwork: %zu Targa entries, %.0f bytes; packed %.0f (LZW), %.0f (zlib)\n",
                artwork().size(), total_source_bytes(false), lzw_bytes, zlib_bytes);
}

} // namespace

int main(int argc, char** argv) {
    return bench_main(
        argc, argv,
        {{"lzw_unpack, sample artwork", "BM_LzwUnpackArtwork", "zlib uncompress, same bytes",
          "BM_UncompressArtwork", RowKind::Faster, 1.0, "B"},
         {"PakArchive::read, zlib artwork entries", "BM_PakReadZlibArtwork",
          "zlib uncompress, same bytes", "BM_UncompressZlibEntries", RowKind::Slower, 0, "B"}},
        describe_artwork);
}
