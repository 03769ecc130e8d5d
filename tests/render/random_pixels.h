// Reproducible random pixel words for the render tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint32_t> random_pixels(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(count);
    for (uint32_t& p : pixels)
        p = random();
    return pixels;
}
