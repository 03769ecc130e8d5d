#include "resources/raw_image.h"

#include <cstdlib>
#include <new>

std::unique_ptr<RawImage> RawImage::create(int32_t width, int32_t height) {
    if (width < 0 || height < 0)
        return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (bytes > MAX_BYTES)
        return nullptr;
    std::unique_ptr<RawImage> image(new (std::nothrow) RawImage);
    if (!image)
        return nullptr;
    // An empty image still gets a real block, so pixels is never null in a live image.
    image->pixels = static_cast<uint32_t*>(std::malloc(bytes ? static_cast<size_t>(bytes) : 1));
    if (!image->pixels)
        return nullptr;
    image->width = width;
    image->height = height;
    return image;
}

RawImage::~RawImage() {
    std::free(pixels);
}
