/*
 * Runs a program's registered benchmarks and turns their medians into rows that set a figure
 * beside a baseline. bench_main puts default flags ahead of the caller's and hands the library a
 * TableReporter, which keeps medians by name while the usual console report goes on. After the
 * run, evaluate looks up both names of a row and derives the ratio and verdict. The remaining
 * functions serve the benchmarks themselves with sample entries, a plain JPEG decode and
 * process-wide counters.
 */
#include "bench/bench_table.h"

#include "pak/pak.h"
#include "platform/allocator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#ifndef TARNHOLM_SAMPLE_REPORT
#error "the build passes the sample report's path"
#endif

const char* bench_sample_report() {
    return TARNHOLM_SAMPLE_REPORT;
}

std::vector<SampleEntry> bench_sample_entries(const char* suffix) {
    PakArchive archive;
    // Failures here end the process with status 1, since a benchmark without its input has nothing
    // to measure.
    if (!archive.open_existing(bench_sample_report())) {
        std::fprintf(stderr, "bench: cannot open %s\n", bench_sample_report());
        std::exit(1);
    }
    std::vector<SampleEntry> found;
    const size_t n = std::strlen(suffix);
    const PakEntryList& entries = *archive.directory();
    for (int i = 0; i < entries.size(); ++i) {
        const PakEntry& e = *entries.at(i);
        const size_t length = std::strlen(e.name);
        // The length test comes first so that the offset cannot go below zero. For "a.tga" and
        // ".tga" the comparison starts at 5 - 4 = 1; case matters.
        if (length < n || std::strcmp(e.name + length - n, suffix) != 0)
            continue;
        ByteBuffer bytes = archive.read_entry(i);
        if (!bytes) {
            std::fprintf(stderr, "bench: cannot read %s from the sample report\n", e.name);
            std::exit(1);
        }
        found.push_back({e.name, e.flags, {bytes.get(), bytes.get() + e.unpacked_size}});
    }
    return found;
}

void bench_direct_jpeg_decode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& samples,
                              int* width, int* height) {
    // Static so that later calls reuse its capacity instead of allocating inside the measured
    // time; two threads must not decode at once.
    static std::vector<JSAMPROW> rows;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    // The library's standard handler exits the process on a fatal error, which is why no call
    // below is checked.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output dimensions are settled only by jpeg_start_decompress. A picture 640 wide with 3
    // components has a stride of 1920 bytes.
    const size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
    // The buffer never shrinks, so after a larger picture it holds stale bytes past the end; the
    // size comes from width and height.
    if (samples.size() < stride * cinfo.output_height)
        samples.resize(stride * cinfo.output_height);
    rows.resize(cinfo.output_height);
    // Rebuilt on each call, since the resize may have moved the samples and the stride depends on
    // the picture.
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y)
        rows[y] = samples.data() + y * stride;
    // One call may deliver fewer rows than asked for; output_scanline counts those done, so the
    // next call resumes there.
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    *width = int(cinfo.output_width);
    *height = int(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

double bench_cpu_seconds() {
    timespec now{};
    // Counts the CPU time of all the process's threads; time spent sleeping or waiting is left
    // out.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long bench_minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void bench_headless_sdl() {
    // The 1 overwrites a value already set. SDL reads these when it initialises, so the call must
    // come before that.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

namespace {

// A benchmark's medians: seconds per iteration (CPU time, or the manual time, which these
// programs take as CPU time too) and the work counter.
struct Median {
    double seconds = 0;
    double work = 0;
};

// The console report as usual, and the medians kept by benchmark name.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Single repetitions and the other aggregates are passed over here, but still reach
            // the console through the base class below.
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const bool manual = run.run_name.time_type == "manual_time";
            const double in_unit = manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            Median& m = medians[name_of(run)];
            // The time arrives in the benchmark's own unit: 5 in milliseconds, divided by 1000, is
            // stored as 0.005 seconds.
            m.seconds = in_unit / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto work = run.counters.find("work");
            m.work = work == run.counters.end() ? 0 : static_cast<double>(work->second);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const Median* find(const std::string& name) const {
        const auto it = medians.find(name);
        // A median without positive time counts as absent, so evaluate and shown can divide by
        // seconds.
        return it == medians.end() || it->second.seconds <= 0 ? nullptr : &it->second;
    }

private:
    static std::string name_of(const Run& run) {
        // Leaves out suffixes the library adds to a full name, such as "/manual_time"; rows give
        // just the function and its arguments, as in "BM_X/64".
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

    std::map<std::string, Median> medians;
};

// value with an SI prefix and unit, three significant figures.
std::string si(double value, const std::string& unit) {
    static const char* const prefixes[] = {"n", "u", "m", "", "k", "M", "G", "T"};
    // Index 3 is the empty prefix. 2500000 is divided twice and becomes 2.50 M; 0.005 is
    // multiplied once and becomes 5.00 m. Zero stays as it is.
    int p = 3;
    while (value >= 1000 && p < 7) {
        value /= 1000;
        ++p;
    }
    while (value < 1 && value > 0 && p > 0) {
        value *= 1000;
        --p;
    }
    char text[64];
    std::snprintf(text, sizeof text,
                  value >= 100  ? "%.0f %s%s"
                  : value >= 10 ? "%.1f %s%s"
                                : "%.2f %s%s",
                  value, prefixes[p], unit.c_str());
    return text;
}

// A median as the row shows it: a rate when the row counts work, else a time.
std::string shown(const Median& m, const TableRow& row) {
    if (!row.unit.empty() && m.work > 0)
        return si(m.work / m.seconds, row.unit + "/s");
    return si(m.seconds, "s");
}

struct RowResult {
    std::string label, figure, baseline_label, baseline, ratio, target, verdict;
};

RowResult evaluate(const TableRow& row, const TableReporter& reporter) {
    // Dashes stand in for whatever cannot be filled, so a row with a benchmark filtered out still
    // prints.
    RowResult r{row.label, "-", row.baseline_label, "-", "-", "-", "-"};
    const Median* figure = reporter.find(row.figure);
    const Median* baseline = reporter.find(row.baseline);
    if (figure)
        r.figure = shown(*figure, row);
    if (baseline)
        r.baseline = shown(*baseline, row);
    const bool faster = row.kind == RowKind::Faster;
    if (row.target > 0) {
        char text[32];
        std::snprintf(text, sizeof text, faster ? ">= %gx" : "<= %gx", row.target);
        r.target = text;
    }
    // With both kinds of target the text joins them, for example ">= 2x, < 5.00 ms".
    if (row.limit_seconds > 0)
        r.target =
            (row.target > 0 ? r.target + ", " : std::string()) + "< " + si(row.limit_seconds, "s");
    if (!figure || !baseline) {
        r.verdict = "not measured";
        return r;
    }
    // With a baseline of 6 ms and a figure of 2 ms, Faster gives 3.00x and Slower gives 0.33x.
    const double ratio =
        faster ? baseline->seconds / figure->seconds : figure->seconds / baseline->seconds;
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    r.ratio = text;
    bool met = true, judged = false;
    if (row.target > 0) {
        // Judged on the unrounded ratio: 1.996 prints as 2.00x yet misses a Faster target of 2.
        met = faster ? ratio >= row.target : ratio <= row.target;
        judged = true;
    }
    if (row.limit_seconds > 0) {
        // Both conditions must hold; a missed ratio is not redeemed by a time under the limit.
        met = met && figure->seconds < row.limit_seconds;
        judged = true;
    }
    r.verdict = judged ? (met ? "met" : "MISSED") : "reported";
    return r;
}

} // namespace

int bench_main(int argc, char** argv, const std::vector<TableRow>& rows,
               const std::function<void()>& prepare) {
    allocator_reuse_freed_blocks(); // as the viewer's main does
    if (prepare)
        prepare();
    // Interleaving the repetitions spreads any drift of a shared machine over every benchmark
    // alike; flags given on the command line still win.
    // Many short repetitions, so that the interleaving is fine-grained.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // An odd count makes the median one of the measured repetitions, not the mean of two.
    static char repetitions[] = "--benchmark_repetitions=15";
    static char min_time[] = "--benchmark_min_time=0.1";
    std::vector<char*> args(argv, argv + argc);
    // Placed right after the program name, ahead of the caller's flags, because the library lets a
    // later flag override an earlier one.
    args.insert(args.begin() + 1, {interleave, repetitions, min_time});
    // Counted before the closing null is added, to match argc and argv. Initialize then lowers
    // count as it removes the flags it knows.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMedians of CPU time; ratios against the baseline of the same run.\n");
    for (const TableRow& row : rows) {
        const RowResult r = evaluate(row, reporter);
        std::printf("%-44s %14s  vs %-36s %14s  %8s  %-18s %s\n", r.label.c_str(), r.figure.c_str(),
                    r.baseline_label.c_str(), r.baseline.c_str(), r.ratio.c_str(), r.target.c_str(),
                    r.verdict.c_str());
    }
    for (const TableRow& row : rows) {
        const RowResult r = evaluate(row, reporter);
        // Unpadded and tab-separated, so a label must not contain a tab.
        std::printf("TABLE\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", r.label.c_str(), r.figure.c_str(),
                    r.baseline_label.c_str(), r.baseline.c_str(), r.ratio.c_str(), r.target.c_str(),
                    r.verdict.c_str());
    }
    std::fflush(stdout);
    // A MISSED row does not alter the exit status; it shows only in the printed verdict.
    return 0;
}
