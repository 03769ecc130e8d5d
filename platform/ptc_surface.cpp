// Off-screen surfaces in plain memory and the copies between them: equal sizes copy rows,
// different sizes scale by nearest neighbour, and both areas are clipped to their surfaces
// without moving what lands where.
#include "platform/ptc.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

using Wide = __int128; // holds products of two coordinate spans without overflow

// floor(a / b) for b > 0.
Wide floor_div(Wide a, Wide b) {
    Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// ceil(a / b) for b > 0.
Wide ceil_div(Wide a, Wide b) {
    return -floor_div(-a, b);
}

// One axis of a copy. Destination positions first .. first + count - 1 are written; the
// source position for each is kept as a quotient and remainder over den and advances by
// step_q + step_r / den per destination position.
struct AxisSpan {
    int first = 0;
    int count = 0;
    int source = 0;
    int64_t rem = 0, step_q = 0, step_r = 0, den = 1;
    bool identity() const { return step_q == 1 && step_r == 0; }
    void advance() {
        source += static_cast<int>(step_q);
        rem += step_r;
        if (rem >= den) {
            rem -= den;
            ++source;
        }
    }
};

// Maps destination span [d0, d0 + dn) onto source span [s0, s0 + sn): destination position
// d0 + k reads the source pixel whose span holds the centre of k, that is
// s0 + floor((2k + 1) sn / 2dn). Keeps only positions inside the destination surface whose
// source lies inside the source surface; count 0 when none do or a span is empty.
AxisSpan map_axis(int64_t s0, int64_t sn, int source_size, int64_t d0, int64_t dn,
                  int destination_size) {
    AxisSpan span;
    if (sn <= 0 || dn <= 0 || source_size <= 0 || destination_size <= 0)
        return span;
    Wide k_lo = std::max<Wide>(0, -d0);
    Wide k_hi = std::min<Wide>(dn, destination_size - d0);
    // s0 + floor((2k + 1) sn / 2dn) >= 0  <=>  k >= ceil((2 (-s0) dn - sn) / 2sn)
    if (s0 < 0)
        k_lo = std::max(k_lo, ceil_div(Wide(2) * -s0 * dn - sn, Wide(2) * sn));
    // s0 + floor((2k + 1) sn / 2dn) < size  <=>  k < ceil((2 (size - s0) dn - sn) / 2sn)
    Wide room = Wide(source_size) - s0;
    if (room <= 0)
        return span;
    k_hi = std::min(k_hi, ceil_div(Wide(2) * room * dn - sn, Wide(2) * sn));
    if (k_hi <= k_lo)
        return span;

    Wide den = Wide(2) * dn;
    Wide numerator = (Wide(2) * k_lo + 1) * sn;
    span.first = static_cast<int>(d0 + k_lo);
    span.count = static_cast<int>(k_hi - k_lo);
    span.source = static_cast<int>(s0 + numerator / den);
    span.rem = static_cast<int64_t>(numerator % den);
    span.step_q = static_cast<int64_t>(Wide(2) * sn / den);
    span.step_r = static_cast<int64_t>(Wide(2) * sn % den);
    span.den = static_cast<int64_t>(den);
    return span;
}

// Writes one destination row from one source row along the x span.
void copy_span_row(uint32_t* destination, const uint32_t* source, const AxisSpan& xs,
                   bool overlap) {
    if (xs.identity()) {
        const size_t bytes = static_cast<size_t>(xs.count) * sizeof(uint32_t);
        if (overlap)
            std::memmove(destination + xs.first, source + xs.source, bytes);
        else
            std::memcpy(destination + xs.first, source + xs.source, bytes);
        return;
    }
    AxisSpan x = xs;
    uint32_t* out = destination + xs.first;
    for (int i = 0; i < xs.count; ++i) {
        out[i] = source[x.source];
        x.advance();
    }
}

// Copies area src of one pixel block into area dst of another (or the same) block.
void copy_pixels(const uint32_t* source, int source_width, int source_height, uint32_t* destination,
                 int destination_width, int destination_height, const ScreenRect& src,
                 const ScreenRect& dst) {
    const int64_t src_w = int64_t(src.right) - src.left, src_h = int64_t(src.bottom) - src.top;
    const int64_t dst_w = int64_t(dst.right) - dst.left, dst_h = int64_t(dst.bottom) - dst.top;
    const AxisSpan xs = map_axis(src.left, src_w, source_width, dst.left, dst_w, destination_width);
    const AxisSpan ys = map_axis(src.top, src_h, source_height, dst.top, dst_h, destination_height);
    if (xs.count == 0 || ys.count == 0)
        return;

    const bool same = source == destination;
    const auto src_row = [&](int y) { return source + static_cast<size_t>(y) * source_width; };
    const auto dst_row = [&](int y) {
        return destination + static_cast<size_t>(y) * destination_width;
    };
    if (ys.identity()) {
        // Whole rows between two blocks of the same width are one run of memory each: one
        // copy (in WebAssembly each copy is a call out of the module).
        if (!same && xs.identity() && xs.first == 0 && xs.source == 0 && xs.count == source_width &&
            source_width == destination_width) {
            std::memcpy(dst_row(ys.first), src_row(ys.source),
                        static_cast<size_t>(ys.count) * static_cast<size_t>(source_width) *
                            sizeof(uint32_t));
            return;
        }
        // Within one surface, a copy downwards goes bottom row first so no row is read after
        // it has been overwritten.
        const bool bottom_up = same && ys.first > ys.source;
        for (int n = 0; n < ys.count; ++n) {
            const int i = bottom_up ? ys.count - 1 - n : n;
            copy_span_row(dst_row(ys.first + i), src_row(ys.source + i), xs, same);
        }
        return;
    }
    AxisSpan y = ys;
    for (int i = 0; i < ys.count; ++i) {
        copy_span_row(dst_row(ys.first + i), src_row(y.source), xs, same);
        y.advance();
    }
}

} // namespace

PixelSurface::PixelSurface(int width, int height, const PixelFormat& format)
    : width_(width), height_(height), format_(format), pixels_(nullptr) {
    if (format.bits() != 32)
        throw ptc::DynamicError("unsupported pixel format");
    if (width < 0 || height < 0)
        throw ptc::DynamicError("invalid surface size");
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count > PTRDIFF_MAX / sizeof(uint32_t))
        throw ptc::DynamicError("surface too large");
    // calloc, not a zeroing new: memory fresh from the system is zero already, and calloc
    // knows not to clear it again, so a surface's first pass over it is its first fill.
    pixels_ = static_cast<uint32_t*>(std::calloc(count > 0 ? count : 1, sizeof(uint32_t)));
    if (!pixels_)
        throw ptc::DynamicError("out of memory");
}

PixelSurface::~PixelSurface() {
    std::free(pixels_);
}

void* PixelSurface::lock() {
    if (locked_)
        throw ptc::DynamicError("surface is already locked");
    locked_ = true;
    return pixels_;
}

void PixelSurface::unlock() {
    locked_ = false;
}

void PixelSurface::copy(PixelSurface& destination) const {
    copy_area(destination, ScreenRect(0, 0, width_, height_),
              ScreenRect(0, 0, destination.width(), destination.height()));
}

void PixelSurface::copy(DisplayConsole& destination) const {
    copy(destination.surface());
}

void PixelSurface::copy_area(PixelSurface& destination, const ScreenRect& src,
                             const ScreenRect& dst) const {
    copy_pixels(pixels_, width_, height_, destination.pixels_, destination.width_,
                destination.height_, src, dst);
}

void PixelSurface::copy_area(DisplayConsole& destination, const ScreenRect& src,
                             const ScreenRect& dst) const {
    copy_area(destination.surface(), src, dst);
}
