// Report folders made by the tests: text files, photographs (JPEG with or without an EXIF
// orientation, grey or colour, and PNG, whole or as a bare header), other pictures and a small
// ProTracker module, written under a folder.
#pragma once

#include "tests/support/test_support.h"
#include "tools/imagefile/image_write.h"
#include "tools/imagefile/png_write.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

// Writes text or bytes to folder/name, making the folders on the way.
inline void put(const std::string& folder, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
    write_file(folder + "/" + name, text);
}
inline void put(const std::string& folder, const std::string& name,
                const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
    write_file(folder + "/" + name, bytes);
}

// A picture whose top-left quarter is red and the rest blue, so a turn shows where the red
// went; grey pictures are a gradient from dark to light across.
inline std::vector<uint32_t> marked_pixels(int width, int height, bool grey) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t level = static_cast<uint32_t>(40 + 180 * x / width);
            const bool red = x < width / 2 && y < height / 2;
            pixels[static_cast<size_t>(y) * width + x] = grey  ? level << 16 | level << 8 | level
                                                         : red ? 0xe02020u
                                                               : 0x2040e0u;
        }
    return pixels;
}

inline std::vector<uint8_t> marked_jpeg(int width, int height, bool grey = false) {
    return jpeg_encode(width, height, grey ? 1 : 3, 92, marked_pixels(width, height, grey).data());
}

inline std::vector<uint8_t> marked_png(int width, int height) {
    return png_encode(width, height, marked_pixels(width, height, false).data());
}

// A small PNG whose header says width x height, at a bit depth and colour type (PNG's own
// numbers: 2 RGB, 6 RGB with alpha); its pixels stay those of a 4 x 4 picture.
inline std::vector<uint8_t> png_header_saying(uint32_t width, uint32_t height, uint8_t depth,
                                              uint8_t colour) {
    std::vector<uint8_t> png = marked_png(4, 4);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    png[24] = depth;
    png[25] = colour;
    return png;
}

// An 8-bit RGB PNG of width x height black pixels: a few hundred kilobytes however large, as
// zeros deflate.
inline std::vector<uint8_t> black_png(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        for (int i = 0; i < 4; ++i)
            png.push_back(static_cast<uint8_t>(data.size() >> (24 - 8 * i)));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
        for (int i = 0; i < 4; ++i)
            png.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
    };
    std::vector<uint8_t> header;
    for (uint32_t value : {width, height})
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    const std::vector<uint8_t> row(1 + size_t{width} * 3, 0); // filter 0, then the pixels
    std::vector<uint8_t> deflated, buffer(1 << 16);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    for (uint32_t y = 0; y < height; ++y) {
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = static_cast<uInt>(row.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
            deflated.insert(deflated.end(), buffer.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", deflated);
    chunk("IEND", {});
    return png;
}

// The start of a GIF: its signature and screen descriptor, enough to be told by.
inline std::vector<uint8_t> gif_start() {
    return {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ';'};
}

// The JPEG with an APP1 EXIF segment (little-endian TIFF) giving the orientation (1-8).
inline std::vector<uint8_t> with_orientation(std::vector<uint8_t> jpeg, int orientation) {
    const uint8_t exif[] = {0xff,
                            0xe1,
                            0x00,
                            34,
                            'E',
                            'x',
                            'i',
                            'f',
                            0,
                            0,
                            'I',
                            'I',
                            42,
                            0,
                            8,
                            0,
                            0,
                            0,
                            1,
                            0,
                            0x12,
                            0x01,
                            3,
                            0,
                            1,
                            0,
                            0,
                            0,
                            static_cast<uint8_t>(orientation),
                            0,
                            0,
                            0,
                            0,
                            0,
                            0,
                            0};
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    return jpeg;
}

// A four-channel ProTracker module ("M.K.") titled title: one pattern of a square-wave
// arpeggio on the first channel, looping.
inline std::vector<uint8_t> protracker_song(const std::string& title) {
    std::vector<uint8_t> mod(20, 0);
    std::copy(title.begin(), title.begin() + std::min<size_t>(title.size(), 20), mod.begin());
    constexpr int SAMPLE_WORDS = 32;
    for (int s = 0; s < 31; ++s) {
        std::vector<uint8_t> header(30, 0);
        if (s == 0) {
            const char name[] = "square";
            std::copy(name, name + 6, header.begin());
            header[23] = SAMPLE_WORDS; // length in words, big-endian
            header[25] = 64;           // volume
            header[29] = SAMPLE_WORDS; // the loop: the whole sample
        }
        mod.insert(mod.end(), header.begin(), header.end());
    }
    mod.push_back(1);   // one position in the order
    mod.push_back(127); // restart byte
    mod.resize(mod.size() + 128, 0);
    for (char c : std::string("M.K."))
        mod.push_back(static_cast<uint8_t>(c));
    const int periods[4] = {428, 340, 285, 214}; // C-2, E-2, G-2, C-3
    for (int row = 0; row < 64; ++row)
        for (int channel = 0; channel < 4; ++channel) {
            uint8_t cell[4] = {0, 0, 0, 0};
            if (channel == 0 && row % 16 == 0) {
                const int period = periods[row / 16];
                cell[0] = static_cast<uint8_t>(period >> 8);
                cell[1] = static_cast<uint8_t>(period & 0xff);
                cell[2] = 1 << 4; // sample 1
            }
            mod.insert(mod.end(), cell, cell + 4);
        }
    for (int i = 0; i < SAMPLE_WORDS * 2; ++i)
        mod.push_back(i < SAMPLE_WORDS ? 0x60 : 0xa0);
    return mod;
}
