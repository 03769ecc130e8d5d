/*
 * Checks the LZW packer in three ways: against exact byte streams, by unpacking what it packed,
 * and by a ceiling on the packed size. Inputs come from fixed seeds and formulas, so a failure
 * repeats with the same bytes. The exact streams pin the bit order, which a round trip alone would
 * not, since a packer and an unpacker can agree on a wrong layout.
 */
#include "pak/lzw.h"
#include "tools/pak_writer/pak_writer.h"

#include "tests/support/byte_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> pack(const std::vector<uint8_t>& bytes) {
    return lzw_pack(bytes.data(), bytes.size());
}

// Words drawn from a small vocabulary: compressible like prose, long enough to fill the
// dictionary many times over.
std::vector<uint8_t> text_bytes(size_t length) {
    static const char* const words[] = {"the",      "party", "demo",     "hall", "music", "of",
                                        "and",      "night", "scene",    "code", "a",     "to",
                                        "Tarnholm", "compo", "graphics", "in"};
    // The C++ standard fixes what std::mt19937 yields for a seed, and plain % keeps the text the
    // same with every library. The 16 below is the size of the word list and has to follow it.
    std::mt19937 rng(7);
    std::string text;
    while (text.size() < length) {
        text += words[rng() % 16];
        text += (rng() % 11 == 0) ? ".\n" : " ";
    }
    // The loop may overshoot, so the last word or separator is cut to hit length exactly.
    text.resize(length);
    return bytes_of(text);
}

std::vector<uint8_t> run_of(size_t length, uint8_t value) {
    return std::vector<uint8_t>(length, value);
}

// The code bytes after the 8-byte head.
std::vector<uint8_t> codes_of(const std::vector<uint8_t>& stream) {
    // The stream must hold at least the head, or the range would start past its end.
    return std::vector<uint8_t>(stream.begin() + LZW_HEAD_SIZE, stream.end());
}

TEST(LzwPack, HeadNamesTheFormatAndTheSize) {
    const std::vector<uint8_t> stream = pack(bytes_of("hello"));
    ASSERT_GE(stream.size(), LZW_HEAD_SIZE);
    EXPECT_EQ(0, std::memcmp(stream.data(), "ZELT", 4));
    EXPECT_EQ(std::vector<uint8_t>({5, 0, 0, 0}),
              std::vector<uint8_t>(stream.begin() + 4, stream.begin() + 8));
}

// The decoder's own examples, produced exactly: a clear code first, 9-bit codes, the code
// equal to the decoder's next free code, the end code last.
TEST(LzwPack, WritesTheFormatsExampleStreams) {
    // Each code goes out lowest bit first, filling bytes from the top bit. Here 256 (clear), 65
    // and 257 (end) become 000000001 100000100 100000001; those 27 bits and five zero bits of
    // padding give 00 C1 20 20.
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xC1, 0x20, 0x20}), codes_of(pack(bytes_of("A"))));
    // The codes are 256, 97, 258 for "aa" and 257: 36 bits, so four bits pad the fifth byte.
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xC3, 0x10, 0x30, 0x10}),
              codes_of(pack(bytes_of("aaa"))));
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xC0, 0x40}), codes_of(pack({})));
}

// make is a function so that an input is built only when its test runs, not when the cases are
// registered. name ends up in the test's name, so it must be unique and keep to letters, digits
// and underscores.
struct RoundTripCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

class LzwPackRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(LzwPackRoundTrip, DecodesToTheSameBytes) {
    const std::vector<uint8_t> original = GetParam().make();
    const std::vector<uint8_t> stream = pack(original);
    // No input here has this length, so a decoder that leaves the value unset fails the size
    // check.
    uint32_t announced = 0xdeadbeef;
    const char* why = nullptr;
    ByteBuffer decoded =
        lzw_unpack(stream.data(), static_cast<uint32_t>(stream.size()), &announced, &why);
    ASSERT_TRUE(decoded) << why;
    // The next line reads original.size() bytes from the buffer, so the sizes must agree first.
    ASSERT_EQ(original.size(), announced);
    EXPECT_EQ(original, std::vector<uint8_t>(decoded.get(), decoded.get() + original.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LzwPackRoundTrip,
    testing::Values(RoundTripCase{"empty", [] { return std::vector<uint8_t>(); }},
                    RoundTripCase{"one_byte", [] { return bytes_of("x"); }},
                    RoundTripCase{"every_byte_value",
                                  [] {
                                      std::vector<uint8_t> v;
                                      // Round 0 counts from 0 to 255; later rounds step by 2, 3
                                      // and so on modulo 256, for 10240 bytes in all.
                                      for (int round = 0; round < 40; ++round)
                                          for (int b = 0; b < 256; ++b)
                                              v.push_back(static_cast<uint8_t>(b * (round + 1)));
                                      return v;
                                  }},
                    RoundTripCase{"random_small", [] { return random_bytes(1000, 1); }},
                    // Random bytes add an entry per byte or two: many clear codes at every width.
                    RoundTripCase{"random_forces_clears", [] { return random_bytes(400000, 2); }},
                    RoundTripCase{"text", [] { return text_bytes(300000); }},
                    // Runs build entries one byte longer each time up to the 1024-byte limit.
                    RoundTripCase{"run_1023", [] { return run_of(1023, 'a'); }},
                    RoundTripCase{"run_1024", [] { return run_of(1024, 'a'); }},
                    RoundTripCase{"run_1025", [] { return run_of(1025, 'a'); }},
                    RoundTripCase{"run_reaching_1024_byte_entries",
                                  [] { return run_of(1024 * 1025 / 2 + 5000, 0); }},
                    RoundTripCase{"long_run", [] { return run_of(3000000, 0xff); }},
                    RoundTripCase{"runs_between_noise",
                                  [] {
                                      std::vector<uint8_t> v;
                                      // The runs grow from 20000 to 48913 bytes, so noise and runs
                                      // meet at uneven offsets.
                                      for (uint32_t i = 0; i < 30; ++i) {
                                          const std::vector<uint8_t> noise = random_bytes(3000, i);
                                          v.insert(v.end(), noise.begin(), noise.end());
                                          v.insert(v.end(), 20000 + i * 997,
                                                   static_cast<uint8_t>(i));
                                      }
                                      return v;
                                  }}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(LzwPack, CompressesRepetitiveInput) {
    const std::vector<uint8_t> text = text_bytes(200000);
    // At most 89999 bytes for 200000 of text, head included.
    EXPECT_LT(pack(text).size(), text.size() * 45 / 100);
    const std::vector<uint8_t> run = run_of(1000000, 0);
    EXPECT_LT(pack(run).size(), run.size() / 500);
}

} // namespace
