// How a vector blend walks a row: whole four-pixel steps, then the last 1-3 pixels loaded and
// stored so that nothing past the row is touched. Each 128-bit vector file gives its loads and
// stores and its four-pixel steps; the walk itself is written once, here.
#pragma once

#include <cstdint>

// Blends count >= 1 pixels of source onto destination, four at a time. Lanes has static
// load4(pixels), store4(pixels, value), load_tail(pixels, n) and store_tail(pixels, n, value)
// for n = 1-3; step(source, destination) returns the four blended pixels of its operands.
template <class Lanes, class Step>
inline void blend_row_by_fours(uint32_t* destination, const uint32_t* source, int count,
                               Step step) {
    int i = 0;
    for (; i + 4 <= count; i += 4)
        Lanes::store4(destination + i,
                      step(Lanes::load4(source + i), Lanes::load4(destination + i)));
    if (i < count) {
        const int rest = count - i;
        Lanes::store_tail(
            destination + i, rest,
            step(Lanes::load_tail(source + i, rest), Lanes::load_tail(destination + i, rest)));
    }
}
