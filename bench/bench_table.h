// What every benchmark program shares: the sample report's archive, CPU-time medians over
// interleaved repetitions, and the rows of the comparison table that scripts/bench gathers
// (each figure beside its baseline from the same run, and their ratio).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// How a row compares its figure with its baseline.
enum class RowKind {
    Faster, // ratio = baseline time / figure time: how many times faster the figure is
    Slower, // ratio = figure time / baseline time: how many times the baseline's cost
};

// One row of the table. figure and baseline name benchmarks of this program as registered.
// With a unit ("px", "B"), a benchmark's counter "work" (what one iteration does, in that
// unit) turns its time into a rate. target 0: no ratio target; limit_seconds 0: no limit on
// the figure's own time.
struct TableRow {
    TableRow(std::string label, std::string figure, std::string baseline_label,
             std::string baseline, RowKind kind, double target = 0, std::string unit = "",
             double limit_seconds = 0)
        : label(std::move(label)), figure(std::move(figure)),
          baseline_label(std::move(baseline_label)), baseline(std::move(baseline)), kind(kind),
          target(target), unit(std::move(unit)), limit_seconds(limit_seconds) {}
    std::string label;
    std::string figure;
    std::string baseline_label;
    std::string baseline;
    RowKind kind;
    double target;
    std::string unit;
    double limit_seconds;
};

// Sets the work counter of a benchmark (see TableRow).
inline void bench_set_work(benchmark::State& state, double work) {
    state.counters["work"] = work;
}

// The path of the sample report's archive (built with the benchmarks).
const char* bench_sample_report();

// One entry of the sample report, read whole.
struct SampleEntry {
    std::string name;
    uint32_t flags; // how the archive stores it
    std::vector<uint8_t> bytes;
};

// The sample report's entries whose names end in suffix (".tga", ".jpg"), in archive order.
std::vector<SampleEntry> bench_sample_entries(const char* suffix);

// Decodes JPEG bytes as libjpeg-turbo's own documentation does: the library's memory source,
// default parameters, every row straight into samples (grown when too small, so reused from
// one call to the next). Gives the picture's size.
void bench_direct_jpeg_decode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& samples,
                              int* width, int* height);

// The process CPU time in seconds, user and system together (page faults included).
double bench_cpu_seconds();

// The process's minor page faults so far (first touches of fresh pages among them).
long bench_minor_faults();

// Times fn in CPU seconds and reports it as the iteration's manual time; the page faults it
// takes are summed into the counter "faults", shown per iteration.
template <typename Fn> void bench_timed(benchmark::State& state, Fn&& fn) {
    const long faults = bench_minor_faults();
    const double start = bench_cpu_seconds();
    fn();
    state.SetIterationTime(bench_cpu_seconds() - start);
    benchmark::Counter& counter = state.counters["faults"];
    counter.value += double(bench_minor_faults() - faults);
    counter.flags = benchmark::Counter::kAvgIterations;
}

// Points SDL at its dummy video and audio drivers, for programs that open a console.
void bench_headless_sdl();

// Sets up the allocator as the viewer's main does, runs every registered benchmark with
// repetitions interleaved at random (unless the command line says otherwise), then prints the rows:
// the human table, and for scripts/bench one line per row starting "TABLE\t". Returns the process's
// exit status.
// prepare, when given, runs once the allocator is set up and before any benchmark.
int bench_main(int argc, char** argv, const std::vector<TableRow>& rows,
               const std::function<void()>& prepare = {});
