// The Targa decoder on any bytes, against the format read straight from the file: a picture
// comes back exactly when the depth is 24 or 32, the file holds every pixel and the pixels fit
// RawImage::MAX_BYTES, and then each pixel is the stored one, bottom row first. The same bytes
// as a loose file through LoadTarga must give the same picture.
#include "fuzz/fuzz_check.h"
#include "pak/pak.h"
#include "resources/resource_loader.h"
#include "resources/targa.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string loose_dir; // a folder of this process's own, for the loose file

uint32_t u16_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

bool should_decode(const uint8_t* data, size_t size) {
    if (size < 18)
        return false;
    const uint64_t width = u16_at(data + 12), height = u16_at(data + 14), depth = data[16];
    if (depth != 24 && depth != 32)
        return false;
    return size - 18 >= width * height * (depth / 8) && width * height * 4 <= RawImage::MAX_BYTES;
}

void check_pixels(const RawImage& image, const uint8_t* data) {
    const uint32_t width = u16_at(data + 12), height = u16_at(data + 14), bpp = data[16] / 8;
    FUZZ_CHECK(image.width == static_cast<int32_t>(width));
    FUZZ_CHECK(image.height == static_cast<int32_t>(height));
    const auto* out = reinterpret_cast<const uint8_t*>(image.pixels);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* in = data + 18 + (static_cast<size_t>(height - 1 - y) * width + x) * bpp;
            const uint8_t* px = out + (static_cast<size_t>(y) * width + x) * 4;
            FUZZ_CHECK(std::memcmp(px, in, 3) == 0);
            if (bpp == 4)
                FUZZ_CHECK(px[3] == in[3]);
        }
    }
}

bool loose_file_write(const uint8_t* data, size_t size) {
    FILE* file = std::fopen((loose_dir + "x.tga").c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    loose_dir = fuzz_temp_folder("targa") + "/";
    FUZZ_CHECK(pak_init(nullptr, loose_dir.c_str()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<RawImage> image = targa_decode(data, size);
    FUZZ_CHECK(static_cast<bool>(image) == should_decode(data, size));
    if (image)
        check_pixels(*image, data);
    if (!loose_file_write(data, size))
        return 0;
    const std::unique_ptr<RawImage> loaded = LoadTarga("x.tga");
    FUZZ_CHECK(static_cast<bool>(loaded) == static_cast<bool>(image));
    if (loaded)
        check_pixels(*loaded, data);
    return 0;
}
