// Writes the viewer's application icon for the desktop's icon theme: a PNG file of the icon's
// own 32 x 32 pixels or of another size, or a scalable SVG file of the same pixels.
// Usage: mkicon OUT.png [SIZE] | mkicon OUT.svg
#include "platform/app_icon.h"
#include "tools/file_bytes/file_bytes.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_u32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of 8-bit RGBA from words 0xAARRGGBB, rows top to bottom; empty when zlib fails.
std::vector<uint8_t> png_encode(int width, int height, const uint32_t* pixels) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            for (int shift : {16, 8, 0, 24})
                rows.push_back(static_cast<uint8_t>(p >> shift));
        }
    }
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packed_size);

    std::vector<uint8_t> header;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

// How much of the span [a, b) lies inside [c, d).
double overlap(double a, double b, double c, double d) {
    const double lo = a > c ? a : c, hi = b < d ? b : d;
    return hi > lo ? hi - lo : 0.0;
}

// The icon at size x size. Whole multiples of its own size repeat each pixel, so the pixel
// picture stays sharp; other sizes take each new pixel as the average of the icon's pixels it
// covers, weighted by how much of each it covers.
std::vector<uint32_t> icon_pixels(int size) {
    const uint32_t* icon = app_icon_pixels();
    const double step = double(APP_ICON_SIZE) / size;
    std::vector<uint32_t> out(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            for (int sy = int(y * step); sy < APP_ICON_SIZE && sy < (y + 1) * step; ++sy) {
                const double wy = overlap(y * step, (y + 1) * step, sy, sy + 1);
                for (int sx = int(x * step); sx < APP_ICON_SIZE && sx < (x + 1) * step; ++sx) {
                    const double w = wy * overlap(x * step, (x + 1) * step, sx, sx + 1);
                    const uint32_t p = icon[sy * APP_ICON_SIZE + sx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += w * ((p >> (8 * c)) & 0xff);
                    weight += w;
                }
            }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= static_cast<uint32_t>(sum[c] / weight + 0.5) << (8 * c);
            out[static_cast<size_t>(y) * size + x] = p;
        }
    }
    return out;
}

// An SVG of the icon's pixels, one rectangle for each run of equal pixels in a row, drawn
// with crisp edges at any size.
std::vector<uint8_t> svg_encode() {
    const uint32_t* icon = app_icon_pixels();
    char line[160];
    std::snprintf(line, sizeof line,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                  APP_ICON_SIZE, APP_ICON_SIZE, APP_ICON_SIZE, APP_ICON_SIZE);
    std::string svg = line;
    for (int y = 0; y < APP_ICON_SIZE; ++y) {
        for (int x = 0; x < APP_ICON_SIZE;) {
            const uint32_t p = icon[y * APP_ICON_SIZE + x];
            int run = 1;
            while (x + run < APP_ICON_SIZE && icon[y * APP_ICON_SIZE + x + run] == p)
                ++run;
            std::snprintf(line, sizeof line,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" "
                          "fill=\"#%06x\" fill-opacity=\"%.3f\"/>\n",
                          x, y, run, p & 0xffffffu, (p >> 24) / 255.0);
            svg += line;
            x += run;
        }
    }
    svg += "</svg>\n";
    return std::vector<uint8_t>(svg.begin(), svg.end());
}

bool ends_with(const char* text, const char* end) {
    const size_t n = std::strlen(text), m = std::strlen(end);
    return n >= m && std::strcmp(text + n - m, end) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool svg = argc == 2 && ends_with(argv[1], ".svg");
    const int size = argc == 3 ? std::atoi(argv[2]) : APP_ICON_SIZE;
    if (argc < 2 || argc > 3 || (argc == 3 && (size < 1 || size > 1024)) ||
        (!svg && !ends_with(argv[1], ".png"))) {
        std::fprintf(stderr, "usage: mkicon OUT.png [SIZE 1-1024] | mkicon OUT.svg\n");
        return 2;
    }
    const std::vector<uint8_t> bytes =
        svg ? svg_encode() : png_encode(size, size, icon_pixels(size).data());
    if (bytes.empty() ||
        !file_write_bytes(argv[1], bytes.data(), bytes.size(), FileWrite::Overwrite)) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
