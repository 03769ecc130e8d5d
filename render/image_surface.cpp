// Decoded images turned into the two drawable forms: graphics-layer surfaces and sprites.
// The decoded image lives only for the call.
#include "render/image_surface.h"

#include "resources/resource_loader.h"

#include <cstring>

namespace {

// The pixel format of the console and the working surfaces: 32 bits, 0x00RRGGBB, the top
// byte unused by the display. Made before main runs, gone after it returns. load_surface
// makes an equal format object of its own for each surface it creates.
const PixelFormat FORMAT_RGB32(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);

} // namespace

const PixelFormat& format_rgb32() {
    return FORMAT_RGB32;
}

std::unique_ptr<PixelSurface> load_surface(const char* name) {
    std::unique_ptr<RawImage> image = load_image(name);
    if (!image)
        return nullptr;
    const PixelFormat format(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    auto surface = PixelSurface::create(image->width, image->height, format);
    // The decoded layout is the surface's layout, rows width x 4 bytes apart: one block copy,
    // the top byte carried along.
    const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    void* locked = surface->lock();
    if (bytes > 0)
        std::memcpy(locked, image->pixels, bytes);
    surface->unlock();
    image.reset();
    return surface;
}

std::unique_ptr<Sprite> load_sprite(const char* name) {
    std::unique_ptr<RawImage> image = load_image(name);
    if (!image)
        return nullptr;
    auto sprite =
        std::make_unique<Sprite>(image->pixels, image->width, image->height, SPRITE_BLEND);
    const bool copied = sprite->buffer() || image->width == 0 || image->height == 0;
    image.reset();
    if (!copied)
        return nullptr;
    return sprite;
}
