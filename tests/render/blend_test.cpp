// The row routines: the scalar definitions against the worked examples and their edge cases,
// and every vector version against the scalar one byte for byte.
#include "render/blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The feature test sits
// in a nested #if because a preprocessor without __has_feature could not parse it as part of one
// combined condition. Either way the macro thins out the sweeps further down.
#define BLEND_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLEND_TEST_SANITIZED 1
#endif
#endif

namespace {

// Five pages of which the first, the third and the fifth fault on any access; null when the
// system will not give them.
class FencedPages {
public:
    FencedPages() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        area_ = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, 5 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        // release() nulls area_, so one failed protection makes the remaining rounds skip and
        // leaves the object in the same state as a failed allocation.
        for (size_t fenced : {0, 2, 4})
            if (area_ && !VirtualProtect(area_ + fenced * page_, page_, PAGE_NOACCESS, &old))
                release();
#else
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* area =
            mmap(nullptr, 5 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED, which is not a null pointer; turning it into null
        // gives both platforms a single failure value for at() and release() to test.
        area_ = area == MAP_FAILED ? nullptr : static_cast<uint8_t*>(area);
        for (size_t fenced : {0, 2, 4})
            if (area_ && mprotect(area_ + fenced * page_, page_, PROT_NONE) != 0)
                release();
#endif
    }
    ~FencedPages() {
        release();
    }
    // The object owns its mapping, and a copy would release the same pages a second time.
    FencedPages(const FencedPages&) = delete;
    FencedPages& operator=(const FencedPages&) = delete;

    size_t page() const {
        return page_;
    }
    // The n-th page (0 to 4).
    uint8_t* at(size_t n) const {
        // Null for every n after a failed set-up, so a caller need check only one page before
        // using the others. The pointers to pages 0, 2 and 4 may be compared but not dereferenced.
        return area_ ? area_ + n * page_ : nullptr;
    }

private:
    void release() {
        if (!area_)
            return;
#if defined(_WIN32)
        // MEM_RELEASE demands the base address from VirtualAlloc and a size of 0, and frees the
        // whole reservation; munmap in the other branch needs the full length instead.
        VirtualFree(area_, 0, MEM_RELEASE);
#else
        munmap(area_, 5 * page_);
#endif
        area_ = nullptr;
    }

    size_t page_ = 0;
    uint8_t* area_ = nullptr;
};

using BlendRow = void (*)(uint32_t*, const uint32_t*, int);
using IntensityRow = void (*)(uint32_t*, const uint32_t*, int, uint32_t);

// Pairs the two routines of one implementation with the name that failure messages print, so a
// test can loop over implementations without knowing which exist.
struct Version {
    const char* name;
    BlendRow blend;
    IntensityRow intensity;
};

// Every version this processor can run, the dispatching entry points included.
std::vector<Version> vector_versions() {
    std::vector<Version> versions = {
        {"sse2", blend_row_sse2, blend_row_intensity_sse2},
        {"dispatch", blend_row, blend_row_intensity},
    };
    // The processor is asked first because running an instruction it lacks would end the whole
    // test program instead of failing one test.
    if (blend_has_avx2())
        versions.push_back({"avx2", blend_row_avx2, blend_row_intensity_avx2});
    if (blend_has_wasm_simd())
        versions.push_back({"wasm", blend_row_wasm, blend_row_intensity_wasm});
    return versions;
}

// Blue takes the lowest byte and alpha the highest: pixel(10, 20, 30, 255) is 0xff1e140a. Nothing
// is masked, so an argument above 255 would spill into the next lane.
uint32_t pixel(uint32_t blue, uint32_t green, uint32_t red, uint32_t alpha) {
    return blue | green << 8 | red << 16 | alpha << 24;
}

uint32_t byte_of(uint32_t word, int lane) {
    return (word >> (8 * lane)) & 0xff;
}

// Prints the lanes in the argument order of pixel(): blue, green, red, alpha. The longest text,
// four times 255, takes 20 characters and its terminator, well within the buffer.
std::string describe(uint32_t word) {
    char text[32];
    std::snprintf(text, sizeof text, "(%u, %u, %u, %u)", byte_of(word, 0), byte_of(word, 1),
                  byte_of(word, 2), byte_of(word, 3));
    return text;
}

// Fails with the first differing pixel; false when the rows differ.
bool rows_equal(const uint32_t* expected, const uint32_t* actual, size_t count,
                const std::string& context) {
    if (std::memcmp(expected, actual, count * sizeof(uint32_t)) == 0)
        return true;
    size_t i = 0;
    // Needs no bound: memcmp has just found a difference, so the scan stops inside the row.
    while (expected[i] == actual[i])
        ++i;
    ADD_FAILURE() << context << ": pixel " << i << " is " << describe(actual[i]) << ", expected "
                  << describe(expected[i]);
    return false;
}

// Both pixels are by-value parameters, so the routine blends into a local copy and the caller's
// destination stays as it was. The type of the routine pointer selects between this overload and
// the one with an intensity.
uint32_t blend_one(BlendRow routine, uint32_t source, uint32_t destination) {
    routine(&destination, &source, 1);
    return destination;
}

uint32_t blend_one(IntensityRow routine, uint32_t source, uint32_t destination, uint32_t k) {
    // The multiplication repeats the intensity byte in all four lanes, the form the row routines
    // take: 128 becomes 0x80808080. It holds only for k up to 255; a larger value would carry into
    // the neighbouring lanes.
    routine(&destination, &source, 1, k * 0x01010101u);
    return destination;
}

// Source and destination rows that give every lane every (s, d) pair over d = 0..255, with
// the lanes differently arranged so that a lane mix-up shows.
void fill_sweep(uint32_t* source, uint32_t* destination, uint32_t s, uint32_t alpha) {
    // Subtracting from 255 and XOR with a constant both permute the byte values, so each
    // destination lane runs through all 256 values in one row, and each colour lane of the source
    // does so over all s. Alpha is constant along the row. For s = 0 the source colours are 0, 90
    // and 255, so swapped lanes give different sums.
    for (uint32_t d = 0; d < 256; ++d) {
        source[d] = pixel(s, s ^ 0x5a, 255 - s, alpha);
        destination[d] = pixel(d, 255 - d, d ^ 0xa5, d ^ 0x3c);
    }
}

TEST(BlendScalar, WorkedExamples) {
    // The source colour is added whole and only the destination is weighted, by 255 - 128 = 127.
    // Blue: 10 * 127 / 255 = 4.98 contributes 4, and 50 + 4 = 54; rounding to nearest would have
    // given 55.
    const uint32_t source = pixel(50, 100, 200, 128);
    const uint32_t destination = pixel(10, 20, 30, 255);
    EXPECT_EQ(describe(blend_one(blend_row_scalar, source, destination)),
              describe(pixel(54, 109, 214, 255)));
    struct Case {
        uint32_t k;
        uint32_t expected;
    };
    // At k = 128 the source shrinks first: blue 50 * 128 / 255 is about 25 and alpha about 64,
    // which leaves the destination a weight of 191; 10 * 191 / 255 is about 7, and 25 + 7 = 32.
    // Green shows that this is not plain truncation: that would give 50 + 14 = 64, not 65. The
    // expected words therefore pin the exact rounding, which a replacement formula has to
    // reproduce.
    const Case cases[] = {
        {128, pixel(32, 65, 122, 255)},
        {255, pixel(54, 109, 214, 255)},
        {0, pixel(10, 20, 30, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(blend_one(blend_row_intensity_scalar, source, destination, c.k)),
                  describe(c.expected))
            << "k = " << c.k;
}

TEST(BlendScalar, WorkedExamplesInEveryVersion) {
    const uint32_t source = pixel(50, 100, 200, 128);
    const uint32_t destination = pixel(10, 20, 30, 255);
    // The literals are repeated here instead of comparing with the scalar routine, so each version
    // is tied to the worked numbers on its own.
    for (const Version& v : vector_versions()) {
        EXPECT_EQ(blend_one(v.blend, source, destination), pixel(54, 109, 214, 255)) << v.name;
        EXPECT_EQ(blend_one(v.intensity, source, destination, 128), pixel(32, 65, 122, 255))
            << v.name;
    }
}

// For every source and destination byte, lane by lane: what the edge cases promise.
TEST(BlendScalar, EdgeCasesOverEveryByte) {
    for (uint32_t s = 0; s < 256; ++s) {
        for (uint32_t d = 0; d < 256; ++d) {
            const uint32_t d_word = pixel(d, d, d, d);
            const uint32_t unchanged = d == 1 ? 0 : d; // the one byte a no-op blend drops
            // An opaque source replaces the destination exactly.
            const uint32_t opaque = pixel(s, s, s, 255);
            ASSERT_EQ(blend_one(blend_row_scalar, opaque, d_word), opaque) << s << " " << d;
            // Full intensity over an opaque source: the source, bytes of 1 dropped to 0.
            const uint32_t s_kept = s == 1 ? 0 : s;
            ASSERT_EQ(blend_one(blend_row_intensity_scalar, opaque, d_word, 255),
                      pixel(s_kept, s_kept, s_kept, 255))
                << s << " " << d;
            // Intensity 0 leaves the destination, whatever the source.
            const uint32_t any = pixel(s, 255 - s, s ^ 0x77, s);
            ASSERT_EQ(blend_one(blend_row_intensity_scalar, any, d_word, 0),
                      pixel(unchanged, unchanged, unchanged, unchanged))
                << s << " " << d;
        }
    }
    for (uint32_t d = 0; d < 256; ++d) {
        const uint32_t unchanged = d == 1 ? 0 : d;
        // The source has to be 0 in every lane, not just in alpha: colour is added unweighted, so
        // a coloured pixel with alpha 0 would still change the destination.
        EXPECT_EQ(blend_one(blend_row_scalar, 0u, pixel(d, d, d, d)),
                  pixel(unchanged, unchanged, unchanged, unchanged))
            << d;
    }
}

TEST(BlendScalar, AlphaLaneOverAnOpaqueDestination) {
    const uint32_t opaque = pixel(10, 20, 30, 255);
    for (uint32_t a = 0; a < 256; ++a) {
        const uint32_t source = pixel(1, 2, 3, a);
        // Source alpha and weighted destination normally add up to 255 again, as in 128 + 127. At
        // alpha 254 the destination has a weight of 1, and its share of 255 * 1 is dropped to 0,
        // leaving 254.
        EXPECT_EQ(byte_of(blend_one(blend_row_scalar, source, opaque), 3), a == 254 ? 254u : 255u)
            << "alpha " << a;
        EXPECT_EQ(byte_of(blend_one(copy_row, source, opaque), 3), a);
    }
    // Full intensity is not quite neutral: the same source alpha of 1 gives 255 in the plain blend
    // above, but 254 here.
    EXPECT_EQ(byte_of(blend_one(blend_row_intensity_scalar, pixel(1, 2, 3, 1), opaque, 255), 3),
              254u);
    EXPECT_EQ(byte_of(blend_one(blend_row_intensity_scalar, pixel(1, 2, 3, 255), opaque, 255), 3),
              255u);
    EXPECT_EQ(byte_of(blend_one(blend_row_intensity_scalar, pixel(1, 2, 3, 128), opaque, 128), 3),
              255u);
}

TEST(BlendIntensityByte, RoundsAndClamps) {
    struct Case {
        double intensity;
        int k;
    };
    // Halves round up: 0.5 * 255 = 127.5 gives 128, and 0.5 / 255 is the smallest listed intensity
    // to reach 1. The huge values check that clamping comes before the conversion, since
    // converting a double outside the range of int is undefined in C++.
    const Case cases[] = {{-0.1, 0},    {0.0, 0},       {0.3, 77},      {0.5, 128},
                          {0.6, 153},   {1.0, 255},     {1.2, 255},     {-1e300, 0},
                          {1e300, 255}, {0.5 / 255, 1}, {0.49 / 255, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(blend_intensity_byte(c.intensity), c.k) << c.intensity;
    // Separate from the table because NaN fails every ordered comparison, so whether it ends at 0
    // or 255 depends on how the clamp is written.
    EXPECT_EQ(blend_intensity_byte(std::nan("")), 0);
}

TEST(BlendCopy, CopiesWordsUnchanged) {
    const uint32_t source[5] = {0, 0xffffffff, 0x01020304, 0x80000000, 0x7f7f7f7f};
    // One extra word on each side of the five copied ones; both must still be 9 afterwards, which
    // catches a write before or past the row.
    uint32_t destination[7] = {9, 9, 9, 9, 9, 9, 9};
    copy_row(destination + 1, source, 5);
    EXPECT_EQ(destination[0], 9u);
    EXPECT_EQ(std::memcmp(destination + 1, source, sizeof source), 0);
    EXPECT_EQ(destination[6], 9u);
}

// The sweeps below cover every (s, d, alpha) of a lane: 2^24 pixels per routine and k. With
// the sanitizers' instrumentation that takes minutes, so there every fifteenth s is swept
// (with 1, 128 and 254); the normal build sweeps them all.
#if defined(BLEND_TEST_SANITIZED)
constexpr uint32_t SWEEP_S_STEP = 15;
#else
constexpr uint32_t SWEEP_S_STEP = 1;
#endif

bool swept(uint32_t s) {
    // With a step of 15 this keeps 21 of the 256 values. Both ends are among them, as 255 = 15 *
    // 17; 1, 128 and 254 are not multiples of 15 and have to be named.
    return s % SWEEP_S_STEP == 0 || s == 1 || s == 128 || s == 254;
}

const Version SCALAR = {"scalar", blend_row_scalar, blend_row_intensity_scalar};

// Runs run(version, destination, source) with the scalar version and every vector version
// over the sweep rows of every swept (alpha, s); false at the first difference.
template <typename Run> bool sweep_matches(const std::string& what, Run run) {
    const auto versions = vector_versions();
    std::vector<uint32_t> source(256), destination(256), expected(256), actual(256);
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (uint32_t s = 0; s < 256; ++s) {
            if (!swept(s))
                continue;
            fill_sweep(source.data(), destination.data(), s, alpha);
            // The routines blend in place, so every run needs a fresh copy of the destination;
            // otherwise a version would start from the result of the one before.
            expected = destination;
            run(SCALAR, expected.data(), source.data());
            for (const Version& v : versions) {
                actual = destination;
                run(v, actual.data(), source.data());
                if (!rows_equal(expected.data(), actual.data(), 256,
                                std::string(v.name) + " " + what + " alpha " +
                                    std::to_string(alpha) + " s " + std::to_string(s)))
                    return false;
            }
        }
    }
    // Stopping at the first difference keeps a broken routine from reporting thousands of rows;
    // rows_equal has by then recorded the failure with its alpha and s.
    return true;
}

TEST(BlendVector, AlphaOverEqualsScalarForEveryLaneTriple) {
    EXPECT_TRUE(sweep_matches("alpha-over", [](const Version& v, uint32_t* d, const uint32_t* s) {
        // A row of 256 pixels divides evenly into registers of 4 or 8 pixels, so the sweep
        // exercises the full-width loops. Leftover pixels at the end of a row are the business of
        // the random-length test.
        v.blend(d, s, 256);
    }));
}

TEST(BlendVector, IntensityEqualsScalarForEveryLaneTriple) {
    for (uint32_t k : {0u, 1u, 77u, 127u, 128u, 153u, 254u, 255u}) {
        const uint32_t k4 = k * 0x01010101u;
        EXPECT_TRUE(sweep_matches("k " + std::to_string(k),
                                  [k4](const Version& v, uint32_t* d, const uint32_t* s) {
                                      v.intensity(d, s, 256, k4);
                                  }));
    }
}

// Random pixels and intensities at every row length from 1 to 67 and every start of a
// 32-byte block, with guard pixels on both sides that must stay untouched.
TEST(BlendVector, RandomRowsAtEveryLengthAndAlignment) {
    const auto versions = vector_versions();
    // The fixed seed makes a failure repeatable, because the standard defines the exact sequence
    // of mt19937.
    std::mt19937 random(20010815);
    constexpr int GUARD = 8;
    constexpr uint32_t GUARD_PIXEL = 0xdeadbeef;
    // GUARD is 8 pixels or 32 bytes, so with the array aligned to 64, shift 0 starts the source
    // row on a 32-byte boundary and shift 3 starts it 12 bytes later. The longest row ends at 8 +
    // 7 + 67 = 82 of 91 words, leaving at least 9 guard pixels behind it.
    alignas(64) uint32_t source[GUARD + 67 + 8 + GUARD];
    alignas(64) uint32_t destination[GUARD + 67 + 8 + GUARD];
    alignas(64) uint32_t expected[GUARD + 67 + 8 + GUARD];
    constexpr int SIZE = sizeof destination / sizeof destination[0];
    long pixels = 0;
    for (int round = 0; round < 60; ++round) {
        for (int count = 1; count <= 67; ++count) {
            for (int shift = 0; shift < 8; ++shift) {
                const uint32_t k4 = (random() & 0xff) * 0x01010101u;
                for (int i = 0; i < SIZE; ++i) {
                    source[i] = random();
                    destination[i] = random();
                }
                const uint32_t* from = source + GUARD + shift;
                for (int i = 0; i < GUARD + shift; ++i)
                    destination[i] = GUARD_PIXEL;
                for (int i = GUARD + shift + count; i < SIZE; ++i)
                    destination[i] = GUARD_PIXEL;
                for (int intensity = 0; intensity < 2; ++intensity) {
                    // destination serves as the unchanged starting picture for both modes and all
                    // versions; only copies of it are blended into.
                    std::memcpy(expected, destination, sizeof destination);
                    uint32_t* expected_row = expected + GUARD + shift;
                    if (intensity)
                        blend_row_intensity_scalar(expected_row, from, count, k4);
                    else
                        blend_row_scalar(expected_row, from, count);
                    for (const Version& v : versions) {
                        uint32_t actual[SIZE];
                        std::memcpy(actual, destination, sizeof destination);
                        uint32_t* actual_row = actual + GUARD + shift;
                        if (intensity)
                            v.intensity(actual_row, from, count, k4);
                        else
                            v.blend(actual_row, from, count);
                        // Compares the whole array rather than the row alone, so a write into the
                        // guard pixels shows up as a difference too.
                        ASSERT_TRUE(rows_equal(
                            expected, actual, SIZE,
                            std::string(v.name) + (intensity ? " intensity" : "") + " count " +
                                std::to_string(count) + " shift " + std::to_string(shift)));
                    }
                    pixels += count;
                }
            }
        }
    }
    // Guards against loops that silently run empty: 60 rounds * 2278 pixels over all lengths * 8
    // shifts * 2 modes make 2,186,880.
    EXPECT_GT(pixels, 1000000);
}

// Rows that end exactly at an unreadable page, and rows that start right after one: a
// routine that reads or writes one pixel beyond its row faults.
TEST(BlendVector, RowsTouchNothingOutsideThemselves) {
    // | fenced | source page | fenced | destination page | fenced |
    const FencedPages area;
    ASSERT_NE(area.at(0), nullptr);
    const size_t page = area.page();
    auto* source_page = reinterpret_cast<uint32_t*>(area.at(1));
    auto* destination_page = reinterpret_cast<uint32_t*>(area.at(3));
    const size_t words = page / sizeof(uint32_t);
    std::mt19937 random(7);
    std::vector<uint32_t> expected(67);
    const auto versions = vector_versions();
    for (int count = 1; count <= 67; ++count) {
        for (bool at_end : {false, true}) {
            // Source and destination use the same offset, so both rows touch a fence at once. With
            // 1024 words to a page and count 67, the row at the end starts at word 957 and its
            // last pixel is the last readable word.
            const size_t start = at_end ? words - count : 0;
            uint32_t* row = destination_page + start;
            const uint32_t* from = source_page + start;
            for (int i = 0; i < count; ++i)
                source_page[start + i] = random();
            for (const Version& v : versions) {
                for (int i = 0; i < count; ++i)
                    row[i] = random();
                // The scalar result is worked out in ordinary memory before the version under test
                // overwrites row.
                std::copy(row, row + count, expected.begin());
                blend_row_scalar(expected.data(), from, count);
                v.blend(row, from, count);
                ASSERT_TRUE(rows_equal(expected.data(), row, count, v.name));
                // The intensity run blends over the result of the plain one, so the expected row
                // has to be taken again from row at this point.
                std::copy(row, row + count, expected.begin());
                blend_row_intensity_scalar(expected.data(), from, count, 0x99999999u);
                // 0x99 in every lane is an intensity of 153, the byte that 0.6 converts to.
                v.intensity(row, from, count, 0x99999999u);
                ASSERT_TRUE(rows_equal(expected.data(), row, count, v.name));
            }
        }
    }
}

} // namespace
