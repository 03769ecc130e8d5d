// The row blends compiled to WebAssembly, timed under node (the JavaScript engine of Chromium):
// the WebAssembly SIMD versions (render/blend_wasm.cpp) against the scalar reference, on
// the 256-pixel rows of the native blend benchmark. Google Benchmark is not built for this
// target, so the program times rounds itself: in each round both versions run the same number
// of rows, in an order that alternates, and the median round decides. Prints one line per
// blend for scripts/bench:
//   BLEND <name> <scalar pixels per second> <SIMD pixels per second>
#include "bench/blend_rows.h"
#include "render/blend.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int ROWS_PER_ROUND = 20000;
constexpr int ROUNDS = 15;

using Clock = std::chrono::steady_clock;

// Keeps the compiler from dropping rows whose results nobody reads.
volatile uint32_t sink;

// Seconds for ROWS_PER_ROUND calls of blend on the same rows.
template <typename Blend> double time_round(BlendRows& rows, Blend blend) {
    const auto start = Clock::now();
    for (int i = 0; i < ROWS_PER_ROUND; ++i)
        blend(rows.destination.data(), rows.source.data());
    sink = rows.destination[BLEND_ROW - 1];
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints the pixels per second of scalar and simd, each the median of its rounds.
template <typename Scalar, typename Simd> void compare(const char* name, Scalar scalar, Simd simd) {
    BlendRows rows;
    std::vector<double> scalar_times, simd_times;
    for (int round = 0; round < ROUNDS; ++round) {
        if (round % 2 == 0) {
            scalar_times.push_back(time_round(rows, scalar));
            simd_times.push_back(time_round(rows, simd));
        } else {
            simd_times.push_back(time_round(rows, simd));
            scalar_times.push_back(time_round(rows, scalar));
        }
    }
    const double pixels = double(BLEND_ROW) * ROWS_PER_ROUND;
    std::printf("BLEND %s %.0f %.0f\n", name, pixels / median(scalar_times),
                pixels / median(simd_times));
}

} // namespace

int main() {
    constexpr uint32_t k4 = 0x99999999u; // intensity 0.6, as the native benchmark
    compare(
        "blend_row", [](uint32_t* d, const uint32_t* s) { blend_row_scalar(d, s, BLEND_ROW); },
        [](uint32_t* d, const uint32_t* s) { blend_row_wasm(d, s, BLEND_ROW); });
    compare(
        "blend_row_intensity",
        [](uint32_t* d, const uint32_t* s) { blend_row_intensity_scalar(d, s, BLEND_ROW, k4); },
        [](uint32_t* d, const uint32_t* s) { blend_row_intensity_wasm(d, s, BLEND_ROW, k4); });
    return 0;
}
