// The rows every blend benchmark times: a 256-pixel source of random colours and alphas over
// an opaque random destination, the same on every target.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

constexpr int BLEND_ROW = 256;

struct BlendRows {
    std::vector<uint32_t> source, destination;
    BlendRows() : source(BLEND_ROW), destination(BLEND_ROW) {
        std::mt19937 random(42);
        for (int i = 0; i < BLEND_ROW; ++i) {
            source[i] = random();
            destination[i] = random() | 0xff000000u;
        }
    }
};
