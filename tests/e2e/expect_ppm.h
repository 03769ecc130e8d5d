// Pictures in binary PPM files: the screenshots the checks read and the pictures of the
// differences they write.
#pragma once

#include <cstdint>
#include <vector>

// A picture as 0x00RRGGBB words, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A binary PPM of 8- or 16-bit samples (of a 16-bit sample only the high byte counts: a
// screen of 8 bits a channel stores v x 257), at most 16384 pixels each way. Empty (width 0)
// when the file cannot be read or is not one.
Picture ppm_read(const char* path);
// Writes width x height 0x00RRGGBB words as an 8-bit binary PPM; false when it cannot.
bool ppm_write(const char* path, int width, int height, const std::vector<uint32_t>& pixels);
