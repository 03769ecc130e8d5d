// Writes a report folder of camera-sized photographs for timing tarnholm-make: a short
// report.txt and COUNT JPEGs of WIDTH x HEIGHT at quality 92, each a different smooth scene
// under fine sensor noise (so they code to camera-like sizes), every fourth turned by its
// EXIF orientation as a camera held upright writes it.
//   make_photo_folder FOLDER COUNT WIDTH HEIGHT
#include "tools/imagefile/image_write.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> scene(int width, int height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    uint32_t noise = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28) - 8;
            auto channel = [&](int base) {
                const int v = base + grain;
                return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            const int r = 40 + 160 * x / width + static_cast<int>(seed % 40);
            const int g = 60 + 120 * y / height;
            const int b = 200 - 150 * (x + y) / (width + height);
            pixels[static_cast<size_t>(y) * width + x] =
                channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    return pixels;
}

// The JPEG with an APP1 EXIF segment giving orientation 6 (turn a quarter clockwise).
std::vector<uint8_t> turned(std::vector<uint8_t> jpeg) {
    const uint8_t exif[] = {0xff, 0xe1, 0, 34, 'E', 'x', 'i', 'f', 0,    0, 'I', 'I',
                            42,   0,    8, 0,  0,   0,   1,   0,   0x12, 1, 3,   0,
                            1,    0,    0, 0,  6,   0,   0,   0,   0,    0, 0,   0};
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    return jpeg;
}

bool write(const std::string& path, const std::string& text) {
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return out && std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_photo_folder FOLDER COUNT WIDTH HEIGHT\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    std::filesystem::create_directories(folder + "/photos");
    if (!write(folder + "/report.txt", "title: Camera Party\ndates: one day\n\n# Photographs\n"
                                       "Thirty-eight photographs straight from the camera.\n"))
        return 1;
    for (int n = 1; n <= count; ++n) {
        std::vector<uint8_t> jpeg = jpeg_encode(
            width, height, 3, 92, scene(width, height, static_cast<uint32_t>(n)).data());
        if (n % 4 == 0)
            jpeg = turned(jpeg);
        const std::string bytes(jpeg.begin(), jpeg.end());
        if (!write(folder + "/photos/" + std::to_string(n) + ".jpg", bytes))
            return 1;
    }
    return 0;
}
