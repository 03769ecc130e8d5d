// Copies between surfaces: where every source pixel lands, what is clipped, what is left.
#include "platform/ptc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

const PixelFormat RGB32(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
constexpr uint32_t UNTOUCHED = 0;
constexpr uint32_t SOURCE_TAG = 0x80000000u;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// A source whose every pixel names its own place.
std::unique_ptr<PixelSurface> numbered_surface(int w, int h) {
    auto surface = PixelSurface::create(w, h, RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            surface->pixels()[y * w + x] = SOURCE_TAG | uint32_t(y) << 12 | uint32_t(x);
    return surface;
}

// Where the pixel at (x, y) of a destination came from; nothing when it was not written.
std::optional<Point> origin(const PixelSurface& s, int x, int y) {
    const uint32_t v = s.pixels()[y * s.width() + x];
    if (v == UNTOUCHED)
        return std::nullopt;
    return Point{int(v & 0xfff), int((v >> 12) & 0xfff)};
}

struct Copy {
    std::unique_ptr<PixelSurface> source, destination;
};

Copy copy_area(int sw, int sh, int dw, int dh, ScreenRect src, ScreenRect dst) {
    Copy c{numbered_surface(sw, sh), PixelSurface::create(dw, dh, RGB32)};
    c.source->copy_area(*c.destination, src, dst);
    return c;
}

// Checks every destination pixel against expect(x, y): the source pixel it must show, or
// nothing when it must stay untouched.
template <typename Expect>
void expect_pixels(const PixelSurface& destination, Expect expect, const std::string& name) {
    int failures = 0;
    for (int y = 0; y < destination.height(); ++y)
        for (int x = 0; x < destination.width(); ++x) {
            const std::optional<Point> want = expect(x, y), got = origin(destination, x, y);
            if (want != got && failures++ < 5)
                ADD_FAILURE() << name << ": destination (" << x << ", " << y << ") shows "
                              << (got ? std::to_string(got->x) + "," + std::to_string(got->y)
                                      : "nothing")
                              << ", expected "
                              << (want ? std::to_string(want->x) + "," + std::to_string(want->y)
                                       : "nothing");
        }
}

bool inside(int x, int y, const ScreenRect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A copy of area src of a sw x sh source into area dst of a dw x dh destination.
struct CopyCase {
    const char* name;
    int sw, sh, dw, dh;
    ScreenRect src, dst;
};

// Equal-sized areas: every destination pixel of the area that lies on the destination shows
// the source pixel at the same offset in the source area, when that lies on the source.
TEST(PixelSurfaceCopy, EqualSizesCopyWithTheMappingKeptUnderClipping) {
    const CopyCase cases[] = {
        {"inside both", 10, 8, 12, 9, {2, 1, 6, 5}, {5, 3, 9, 7}},
        {"whole surface", 7, 5, 7, 5, {0, 0, 7, 5}, {0, 0, 7, 5}},
        {"destination past the left edge", 10, 8, 10, 8, {1, 1, 6, 4}, {-3, 2, 2, 5}},
        {"destination past the top edge", 10, 8, 10, 8, {1, 1, 6, 4}, {2, -2, 7, 1}},
        {"destination past the right edge", 10, 8, 10, 8, {1, 1, 6, 4}, {7, 2, 12, 5}},
        {"destination past the bottom edge", 10, 8, 10, 8, {1, 1, 6, 4}, {2, 6, 7, 9}},
        {"source past the left edge", 10, 8, 10, 8, {-2, 1, 3, 4}, {4, 4, 9, 7}},
        {"source past the top edge", 10, 8, 10, 8, {1, -2, 6, 1}, {4, 4, 9, 7}},
        {"source past the right edge", 10, 8, 10, 8, {8, 1, 13, 4}, {1, 1, 6, 4}},
        {"source past the bottom edge", 10, 8, 10, 8, {1, 6, 6, 9}, {1, 1, 6, 4}},
        {"past every edge of both", 6, 5, 6, 5, {-2, -3, 8, 7}, {-1, -1, 9, 9}},
        {"destination wholly off the surface", 6, 5, 6, 5, {0, 0, 3, 3}, {6, 0, 9, 3}},
        {"source wholly off the surface", 6, 5, 6, 5, {0, -5, 3, 0}, {0, 0, 3, 5}},
    };
    for (const CopyCase& c : cases) {
        Copy copy = copy_area(c.sw, c.sh, c.dw, c.dh, c.src, c.dst);
        const int dx = c.dst.left - c.src.left, dy = c.dst.top - c.src.top;
        expect_pixels(
            *copy.destination,
            [&](int x, int y) -> std::optional<Point> {
                const int sx = x - dx, sy = y - dy;
                if (!inside(x, y, c.dst) || sx < 0 || sy < 0 || sx >= c.sw || sy >= c.sh)
                    return std::nullopt;
                return Point{sx, sy};
            },
            c.name);
    }
}

TEST(PixelSurfaceCopy, EmptyAndInvertedAreasCopyNothing) {
    const ScreenRect good(0, 0, 4, 4);
    const ScreenRect bad[] = {{2, 2, 2, 4}, {2, 2, 4, 2}, {3, 1, 1, 4},
                              {1, 3, 4, 1}, {4, 4, 0, 0}, {INT_MAX, 0, INT_MIN, 4}};
    for (const ScreenRect& r : bad) {
        for (bool bad_source : {true, false}) {
            Copy copy = copy_area(4, 4, 4, 4, bad_source ? r : good, bad_source ? good : r);
            expect_pixels(
                *copy.destination, [](int, int) { return std::optional<Point>(); },
                bad_source ? "bad source area" : "bad destination area");
        }
    }
}

// The source pixel a destination pixel shows must lie under it: destination pixel k of a
// span of n covers source positions [k * m / n, (k + 1) * m / n) of a span of m.
bool under(int k, int n, int s, int m) {
    const int64_t lo = int64_t(k) * m, hi = int64_t(k + 1) * m; // scaled by n
    return int64_t(s) * n < hi && int64_t(s + 1) * n > lo;
}

// Different sizes scale by nearest neighbour: every pixel of the area is written, with a
// source pixel that lies under it, in order, and scaling up uses every source pixel.
TEST(PixelSurfaceCopy, DifferentSizesScaleByNearestNeighbour) {
    const CopyCase cases[] = {
        {"up by two", 4, 3, 8, 6, {0, 0, 4, 3}, {0, 0, 8, 6}},
        {"down by two", 8, 6, 4, 3, {0, 0, 8, 6}, {0, 0, 4, 3}},
        {"up by an odd factor", 5, 4, 13, 7, {0, 0, 5, 4}, {0, 0, 13, 7}},
        {"down by an odd factor", 13, 11, 5, 4, {0, 0, 13, 11}, {0, 0, 5, 4}},
        {"up in x, down in y", 4, 9, 10, 3, {0, 0, 4, 9}, {0, 0, 10, 3}},
        {"part into part", 20, 20, 30, 30, {3, 4, 13, 9}, {5, 6, 22, 25}},
        {"640 x 480 into the band", 640, 480, 800, 450, {0, 0, 640, 480}, {0, 0, 800, 450}},
    };
    for (const CopyCase& c : cases) {
        Copy copy = copy_area(c.sw, c.sh, c.dw, c.dh, c.src, c.dst);
        const int sn_x = c.src.width(), sn_y = c.src.height();
        const int dn_x = c.dst.width(), dn_y = c.dst.height();
        std::vector<bool> used_x(sn_x), used_y(sn_y);
        int failures = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                std::optional<Point> got = origin(*copy.destination, x, y);
                if (!inside(x, y, c.dst)) {
                    EXPECT_FALSE(got) << c.name << " wrote outside its area at " << x << "," << y;
                    continue;
                }
                const int kx = x - c.dst.left, ky = y - c.dst.top;
                const bool ok = got && under(kx, dn_x, got->x - c.src.left, sn_x) &&
                                under(ky, dn_y, got->y - c.src.top, sn_y);
                if (!ok && failures++ < 5)
                    ADD_FAILURE() << c.name << ": destination " << x << "," << y << " shows "
                                  << (got ? std::to_string(got->x) + "," + std::to_string(got->y)
                                          : "nothing");
                if (got) {
                    used_x[got->x - c.src.left] = true;
                    used_y[got->y - c.src.top] = true;
                }
            }
        // Along each row and column the source advances monotonically.
        for (int y = c.dst.top; y < c.dst.bottom; ++y)
            for (int x = c.dst.left + 1; x < c.dst.right; ++x)
                ASSERT_LE(origin(*copy.destination, x - 1, y)->x,
                          origin(*copy.destination, x, y)->x)
                    << c.name;
        if (dn_x >= sn_x) {
            EXPECT_EQ(std::count(used_x.begin(), used_x.end(), false), 0) << c.name;
        }
        if (dn_y >= sn_y) {
            EXPECT_EQ(std::count(used_y.begin(), used_y.end(), false), 0) << c.name;
        }
    }
}

TEST(PixelSurfaceCopy, ScalingByTwoRepeatsOrPicksPixels) {
    Copy up = copy_area(3, 2, 6, 4, {0, 0, 3, 2}, {0, 0, 6, 4});
    expect_pixels(
        *up.destination,
        [](int x, int y) {
            return std::optional<Point>({x / 2, y / 2});
        },
        "up by two");
}

// A scaled area that reaches past the destination keeps its scale: what is visible is what
// the unclipped copy would have put there.
TEST(PixelSurfaceCopy, ClippingAScaledCopyKeepsTheMapping) {
    const ScreenRect src(0, 0, 16, 12);
    const ScreenRect dsts[] = {{-10, 0, 22, 24}, {0, -7, 32, 17}, {-5, -9, 27, 15}};
    for (const ScreenRect& dst : dsts) {
        // The same copy into a surface large enough to hold the whole area.
        const int pad = 16;
        Copy whole = copy_area(16, 12, 64, 64, src,
                               {dst.left + pad, dst.top + pad, dst.right + pad, dst.bottom + pad});
        Copy clipped = copy_area(16, 12, 20, 16, src, dst);
        expect_pixels(
            *clipped.destination,
            [&](int x, int y) { return origin(*whole.destination, x + pad, y + pad); },
            "clipped scaled copy");
    }
}

// A source area reaching past its surface scales as if the surface went on; only the pixels
// whose source lies on the surface are written.
TEST(PixelSurfaceCopy, ScaledSourcePastItsSurfaceWritesOnlyWhatLiesOnIt) {
    Copy copy = copy_area(8, 8, 16, 16, {-4, -4, 4, 4}, {0, 0, 16, 16});
    expect_pixels(
        *copy.destination,
        [](int x, int y) -> std::optional<Point> {
            if (x < 8 || y < 8)
                return std::nullopt;
            return Point{(x - 8) / 2, (y - 8) / 2};
        },
        "source past the top-left corner");
}

// The gallery's rectangles for pictures that do not fill the 800 x 450 band exactly.
TEST(PixelSurfaceCopy, GalleryRectangles) {
    {
        SCOPED_TRACE("800 x 600 into (0, -75, 800, 525) shows rows 75 to 524");
        Copy c = copy_area(800, 600, 800, 450, {0, 0, 800, 600}, {0, -75, 800, 525});
        expect_pixels(
            *c.destination,
            [](int x, int y) {
                return std::optional<Point>({x, y + 75});
            },
            "800 x 600");
    }
    {
        SCOPED_TRACE("1000 x 450 into (-100, 0, 900, 450) shows columns 100 to 899");
        Copy c = copy_area(1000, 450, 800, 450, {0, 0, 1000, 450}, {-100, 0, 900, 450});
        expect_pixels(
            *c.destination,
            [](int x, int y) {
                return std::optional<Point>({x + 100, y});
            },
            "1000 x 450");
    }
    {
        SCOPED_TRACE("800 x 300 into (0, 75, 800, 375)");
        Copy c = copy_area(800, 300, 800, 450, {0, 0, 800, 300}, {0, 75, 800, 375});
        expect_pixels(
            *c.destination,
            [](int x, int y) -> std::optional<Point> {
                if (y < 75 || y >= 375)
                    return std::nullopt;
                return Point{x, y - 75};
            },
            "800 x 300");
    }
    {
        SCOPED_TRACE("800 x 301 into (0, 75, 800, 375): 301 rows onto 300");
        Copy c = copy_area(800, 301, 800, 450, {0, 0, 800, 301}, {0, 75, 800, 375});
        for (int y = 0; y < 450; ++y) {
            auto first = origin(*c.destination, 0, y);
            ASSERT_EQ(first.has_value(), y >= 75 && y < 375) << "row " << y;
            if (!first)
                continue;
            for (int x = 0; x < 800; ++x)
                ASSERT_EQ(origin(*c.destination, x, y), (Point{x, first->y})) << x << "," << y;
        }
        EXPECT_EQ(origin(*c.destination, 0, 75)->y, 0);
        EXPECT_EQ(origin(*c.destination, 0, 374)->y, 300);
    }
    {
        SCOPED_TRACE("600 x 450 into (100, 0, 700, 450)");
        Copy c = copy_area(600, 450, 800, 450, {0, 0, 600, 450}, {100, 0, 700, 450});
        expect_pixels(
            *c.destination,
            [](int x, int y) -> std::optional<Point> {
                if (x < 100 || x >= 700)
                    return std::nullopt;
                return Point{x - 100, y};
            },
            "600 x 450");
    }
    {
        SCOPED_TRACE("640 x 480 into (0, 0, 800, 450) fills the band corner to corner");
        Copy c = copy_area(640, 480, 800, 450, {0, 0, 640, 480}, {0, 0, 800, 450});
        EXPECT_EQ(origin(*c.destination, 0, 0), (Point{0, 0}));
        EXPECT_EQ(origin(*c.destination, 799, 449), (Point{639, 479}));
        for (int y = 0; y < 450; ++y)
            for (int x = 0; x < 800; ++x)
                ASSERT_TRUE(origin(*c.destination, x, y)) << x << "," << y;
    }
}

TEST(PixelSurfaceCopy, WholeCopyScalesOntoTheWholeDestination) {
    auto source = numbered_surface(4, 2);
    auto same = PixelSurface::create(4, 2, RGB32);
    source->copy(*same);
    expect_pixels(
        *same,
        [](int x, int y) {
            return std::optional<Point>({x, y});
        },
        "same size");

    auto larger = PixelSurface::create(8, 6, RGB32);
    source->copy(*larger);
    expect_pixels(
        *larger,
        [](int x, int y) {
            return std::optional<Point>({x / 2, y / 3});
        },
        "larger");
}

// Areas far beyond any surface, up to the limits of int, neither crash nor touch memory
// outside the surfaces (the sanitizer build checks the latter).
TEST(PixelSurfaceCopy, ExtremeAreasStayInsideTheSurfaces) {
    const ScreenRect extremes[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},         {INT_MIN, 0, 5, 5}, {0, 0, INT_MAX, 3},
        {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, {-1, -1, 1, 1},
    };
    for (const ScreenRect& src : extremes)
        for (const ScreenRect& dst : extremes) {
            Copy c = copy_area(7, 5, 6, 9, src, dst);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 6; ++x)
                    if (auto o = origin(*c.destination, x, y)) {
                        ASSERT_LT(o->x, 7);
                        ASSERT_LT(o->y, 5);
                    }
        }
    // Surfaces without pixels.
    auto empty = PixelSurface::create(0, 0, RGB32);
    auto some = numbered_surface(3, 3);
    some->copy(*empty);
    empty->copy(*some);
    expect_pixels(
        *some,
        [](int x, int y) {
            return std::optional<Point>({x, y});
        },
        "unchanged");
}

// Moving an area within one surface gives what a copy through a second surface gives.
TEST(PixelSurfaceCopy, OverlappingCopyWithinOneSurface) {
    const ScreenRect src(1, 1, 7, 6);
    const ScreenRect moves[] = {{2, 2, 8, 7}, {0, 0, 6, 5}, {2, 0, 8, 5}, {0, 2, 6, 7}};
    for (const ScreenRect& dst : moves) {
        auto surface = numbered_surface(9, 8);
        auto expected = numbered_surface(9, 8);
        auto scratch = numbered_surface(9, 8);
        surface->copy_area(*surface, src, dst);
        scratch->copy_area(*expected, src, dst);
        expect_pixels(
            *surface, [&](int x, int y) { return origin(*expected, x, y); }, "within one surface");
    }
}

TEST(PixelSurface, LockGivesRowsWidthTimesFourBytesApart) {
    auto surface = numbered_surface(5, 3);
    auto* pixels = static_cast<uint32_t*>(surface->lock());
    EXPECT_TRUE(surface->locked());
    EXPECT_EQ(pixels[2 * 5 + 4], SOURCE_TAG | 2u << 12 | 4u);
    EXPECT_THROW(surface->lock(), ptc::DynamicError);
    surface->unlock();
    EXPECT_FALSE(surface->locked());
    EXPECT_EQ(surface->lock(), pixels);
}

TEST(PixelSurface, RejectsFormatsAndSizesItCannotHold) {
    EXPECT_THROW(PixelSurface(4, 4, PixelFormat(16, 0xf800, 0x07e0, 0x001f, 0)), ptc::DynamicError);
    EXPECT_THROW(PixelSurface(-1, 4, RGB32), ptc::DynamicError);
    EXPECT_THROW(PixelSurface(4, -1, RGB32), ptc::DynamicError);
    EXPECT_THROW(PixelSurface(INT_MAX, INT_MAX, RGB32), ptc::DynamicError);
}

} // namespace
