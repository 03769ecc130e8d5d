/*
 * Packs pixel words into tight RGB bytes and has stb_image_write encode them, with append
 * collecting the output in a vector.
 */
#include "tools/imagefile/png_write.h"

#include <stb_image_write.h>

namespace {

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::vector<uint8_t> png_encode(int width, int height, const uint32_t* pixels) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        rgb[3 * i + 0] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    // The encoder may deliver its output in pieces, so append adds to the end; a zero result gives
    // an empty vector.
    std::vector<uint8_t> out;
    if (!stbi_write_png_to_func(append, &out, width, height, 3, rgb.data(), width * 3))
        return {};
    return out;
}
