// A decoded image: width x height pixel words 0xAARRGGBB (bytes blue, green, red, alpha),
// rows top to bottom with no gap.
#pragma once

#include <cstdint>
#include <memory>

struct RawImage {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    // Largest pixel buffer a decoder may ask for; bigger pictures are refused.
    static constexpr uint64_t MAX_BYTES = 256ull * 1024 * 1024;

    // An image with an allocated, unfilled buffer; null when width or height is negative,
    // the buffer would exceed MAX_BYTES or cannot be allocated. 0 x n gives an empty image.
    static std::unique_ptr<RawImage> create(int32_t width, int32_t height);
    ~RawImage();
    RawImage(const RawImage&) = delete;
    RawImage& operator=(const RawImage&) = delete;

private:
    RawImage() = default;
};
