// Decoded images made drawable: surfaces for the graphics layer's copies, sprites for blending.
#pragma once

#include "platform/ptc.h"
#include "render/sprite.h"

#include <memory>

// The process-wide pixel format of the console and every surface.
const PixelFormat& format_rgb32();

// A surface of the named image's size holding its pixels; null when it cannot be decoded.
std::unique_ptr<PixelSurface> load_surface(const char* name);
// A blending sprite owning a copy of the named image's pixels; null when it cannot be decoded.
std::unique_ptr<Sprite> load_sprite(const char* name);
