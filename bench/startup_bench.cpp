// Start-up on the sample report: every load that start-up makes, in its order and through the
// viewer's own functions (load_surface, load_sprite, file_load for the songs), against the
// floor of only decoding the same entries: each entry's bytes read into one reused buffer,
// inflated or LZW-decoded, and the Targa images decoded, nothing kept. Each measurement runs
// in a new process of its own (this program started again), so that the start-up meets fresh
// memory as the viewer's does, while the floor is timed on its second pass, every buffer warm.
#include "app/screen.h"
#include "bench/bench_table.h"
#include "pak/lzw.h"
#include "pak/pak.h"
#include "platform/allocator.h"
#include "render/flares.h"
#include "render/image_surface.h"
#include "resources/resource_loader.h"
#include "resources/targa.h"
#include "sections/report.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const SONG_NAMES[3] = {"brimel ^ velwarden - eternal hate.xm", "kav_dot.xm",
                                   "sekrit.dat"};

// The resources start-up loads, in its order (the loading image, the songs included).
std::vector<std::string> startup_names() {
    std::vector<std::string> names = {"background.tga",     "flare1.tga",
                                      "flare2.tga",         "flare3.tga",
                                      "loading.tga",        "pictures-hilite.tga",
                                      "report-hilite.tga",  "music-hilite.tga",
                                      "credits-hilite.tga", "music.tga"};
    for (const char* song : SONG_NAMES)
        names.push_back(song);
    for (int n = 1; n <= REPORT_PAGE_COUNT; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "page%02d.tga", n);
        names.push_back(name);
    }
    names.push_back("instructions.tga");
    names.push_back("credits.tga");
    return names;
}

// The loads of start-up, as the shell makes them; what they made stays until release().
struct StartupLoads {
    ByteBuffer songs[3];
    void load() {
        screen_load_image(IMAGE_BACKGROUND);
        flares_load();
        std::unique_ptr<PixelSurface> loading = load_surface("loading.tga");
        menu_load();
        loading.reset(); // released once the loading screen has been shown
        screen_load_image(IMAGE_MUSIC);
        for (int i = 0; i < 3; ++i) {
            int32_t length = 0;
            songs[i] = file_load(SONG_NAMES[i], &length);
        }
        report_load();
        screen_load_image(IMAGE_INSTRUCTIONS);
        screen_load_image(IMAGE_CREDITS);
    }
    void release() {
        screen_release_all();
        flares_release();
        report_release();
        for (ByteBuffer& song : songs)
            song.reset();
    }
};

// What a child process measured: processor seconds and minor page faults.
struct ChildFigures {
    double seconds = -1;
    double faults = 0;
};

// Runs this program anew with the argument mode and reads back what it measured: a process
// that has done nothing else before, as the viewer has not when it starts.
ChildFigures run_child(const char* mode) {
    int channel[2];
    if (pipe(channel) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    char program[] = "/proc/self/exe";
    char* const args[] = {program, const_cast<char*>(mode), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    ChildFigures figures;
    FILE* from_child = fdopen(channel[0], "r");
    const bool read_back =
        spawned == 0 && from_child &&
        std::fscanf(from_child, "%lf %lf", &figures.seconds, &figures.faults) == 2;
    if (from_child)
        std::fclose(from_child);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    if (!read_back || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || figures.seconds < 0)
        std::abort();
    return figures;
}

// Times fn, in processor seconds and page faults.
template <typename Fn> ChildFigures measured(Fn&& fn) {
    const long faults = bench_minor_faults();
    const double start = bench_cpu_seconds();
    fn();
    return {bench_cpu_seconds() - start, double(bench_minor_faults() - faults)};
}

void report_child(benchmark::State& state, const ChildFigures& figures) {
    state.SetIterationTime(figures.seconds);
    benchmark::Counter& counter = state.counters["faults"];
    counter.value += figures.faults;
    counter.flags = benchmark::Counter::kAvgIterations;
}

// One start-up's loads in a process that has done nothing else: its heap, the LZW
// dictionary and every buffer meet fresh pages, as the viewer's own start-up does.
ChildFigures first_startup() {
    if (!pak_init(bench_sample_report(), "/nonexistent/"))
        std::abort();
    StartupLoads loads;
    return measured([&] { loads.load(); });
}

void BM_StartupLoads(benchmark::State& state) {
    for (auto _ : state)
        report_child(state, run_child("--first-startup"));
}

// Where an entry's data lies in the archive file and how it is packed.
struct EntryPlace {
    uint64_t data_offset;
    uint32_t packed_size, unpacked_size, method;
    bool targa;
};

std::vector<EntryPlace> startup_entries() {
    PakArchive archive;
    if (!archive.open_existing(bench_sample_report()))
        std::abort();
    std::vector<EntryPlace> places;
    for (const std::string& name : startup_names()) {
        const PakEntry* e = archive.directory()->at(archive.find(name.c_str()));
        if (!e)
            std::abort();
        places.push_back({pak_data_offset(*e), e->packed_size, e->unpacked_size,
                          pak_entry_method(e->flags),
                          name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0});
    }
    return places;
}

// The same entries decoded twice into the same buffers; the second time is timed, when every
// buffer (and the LZW dictionary) has been touched already.
ChildFigures decode_floor() {
    const std::vector<EntryPlace> places = startup_entries();
    FILE* file = std::fopen(bench_sample_report(), "rb");
    if (!file)
        std::abort();
    size_t largest_packed = 0, largest = 0;
    for (const EntryPlace& p : places) {
        largest_packed = std::max<size_t>(largest_packed, p.packed_size);
        largest = std::max<size_t>(largest, p.unpacked_size);
    }
    std::vector<uint8_t> packed(largest_packed), unpacked(largest);
    auto decode_all = [&] {
        for (const EntryPlace& p : places) {
            if (pread(fileno(file), packed.data(), p.packed_size, off_t(p.data_offset)) !=
                ssize_t(p.packed_size))
                std::abort();
            const uint8_t* bytes = packed.data();
            ByteBuffer lzw_output; // lzw_unpack makes its own; the allocator reuses it
            if (p.method == PAK_FLAG_ZLIB) {
                uLongf length = p.unpacked_size;
                if (uncompress(unpacked.data(), &length, packed.data(), p.packed_size) != Z_OK)
                    std::abort();
                bytes = unpacked.data();
            } else if (p.method == PAK_FLAG_LZW) {
                uint32_t size = 0;
                lzw_output = lzw_unpack(packed.data(), p.packed_size, &size);
                bytes = lzw_output.get();
            }
            if (p.targa) {
                std::unique_ptr<RawImage> image = targa_decode(bytes, p.unpacked_size);
                benchmark::DoNotOptimize(image.get());
            }
        }
    };
    decode_all();
    const ChildFigures figures = measured(decode_all);
    std::fclose(file);
    return figures;
}

void BM_StartupDecodeFloor(benchmark::State& state) {
    for (auto _ : state)
        report_child(state, run_child("--decode-floor"));
}

BENCHMARK(BM_StartupLoads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_StartupDecodeFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

// The measurements that run in a child: printed as "seconds faults" for the parent.
int child_main(const std::string& mode) {
    allocator_reuse_freed_blocks(); // as the viewer's main does
    ChildFigures figures;
    if (mode == "--first-startup")
        figures = first_startup();
    else if (mode == "--decode-floor")
        figures = decode_floor();
    else
        return 2;
    std::printf("%.9f %.0f\n", figures.seconds, figures.faults);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 &&
        (std::string(argv[1]) == "--first-startup" || std::string(argv[1]) == "--decode-floor"))
        return child_main(argv[1]);
    return bench_main(
        argc, argv,
        {{"start-up loads, sample report", "BM_StartupLoads", "decode floor, reused buffers",
          "BM_StartupDecodeFloor", RowKind::Slower, 1.5}});
}
