// A reader of the PPM pictures ImageMagick's import writes, and a writer of the same format.
#include "tests/e2e/expect_ppm.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr long PPM_LIMIT = 100000; // a number this large is no picture's size or sample range
constexpr int PPM_MAX_SIDE = 16384;

// The next decimal number of the header, past white space and comments, and the one white
// space character after it; false when there is none.
bool read_ppm_number(FILE* file, int* value) {
    int c = std::fgetc(file);
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(file);
        c = std::fgetc(file);
    }
    if (!std::isdigit(c))
        return false;
    long number = 0;
    while (std::isdigit(c) && number < PPM_LIMIT) {
        number = number * 10 + (c - '0');
        c = std::fgetc(file);
    }
    *value = static_cast<int>(number);
    return std::isspace(c) && number < PPM_LIMIT;
}

struct PpmHeader {
    int width = 0, height = 0, maxval = 0;
};

bool read_ppm_header(FILE* file, PpmHeader* header) {
    char magic[2] = {};
    return std::fread(magic, 1, 2, file) == 2 && magic[0] == 'P' && magic[1] == '6' &&
           read_ppm_number(file, &header->width) && read_ppm_number(file, &header->height) &&
           read_ppm_number(file, &header->maxval) &&
           (header->maxval == 255 || header->maxval == 65535) && header->width > 0 &&
           header->height > 0 && header->width <= PPM_MAX_SIDE && header->height <= PPM_MAX_SIDE;
}

// The samples after the header as 0x00RRGGBB words; empty when the file ends too soon.
Picture read_ppm_pixels(FILE* file, const PpmHeader& header) {
    Picture picture;
    const size_t sample = header.maxval == 255 ? 1 : 2;
    const size_t count = static_cast<size_t>(header.width) * header.height;
    std::vector<uint8_t> bytes(count * 3 * sample);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* rgb = &bytes[3 * sample * i];
        picture.pixels[i] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[sample]} << 8 | rgb[2 * sample];
    }
    return picture;
}

} // namespace

Picture ppm_read(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return {};
    PpmHeader header;
    Picture picture = read_ppm_header(file, &header) ? read_ppm_pixels(file, header) : Picture{};
    std::fclose(file);
    return picture;
}

bool ppm_write(const char* path, int width, int height, const std::vector<uint32_t>& pixels) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) {
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
