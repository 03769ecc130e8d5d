#include "pak/lzw.h"
#include "tests/support/byte_fixtures.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A stream written code by code: each code lowest bit first, each byte filled from 0x80 down.
class StreamBuilder {
public:
    explicit StreamBuilder(uint32_t announced) {
        bytes_ = {'Z', 'E', 'L', 'T'};
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(announced >> (8 * i)));
    }

    StreamBuilder& put(uint32_t code, int width) {
        for (int i = 0; i < width; ++i, ++bit_) {
            if (bit_ % 8 == 0)
                bytes_.push_back(0);
            if ((code >> i) & 1)
                bytes_.back() |= static_cast<uint8_t>(0x80 >> (bit_ % 8));
        }
        return *this;
    }

    // A code at the width a decoder that adds an entry for every code but the first after a
    // clear reads it with.
    StreamBuilder& code(uint32_t c) {
        put(c, next_ < 511 ? 9 : next_ < 1023 ? 10 : next_ < 2047 ? 11 : 12);
        if (c == LZW_CLEAR) {
            next_ = LZW_FIRST_FREE;
            first_ = true;
        } else {
            if (!first_)
                ++next_;
            first_ = false;
        }
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int bit_ = 0;
    uint32_t next_ = LZW_FIRST_FREE;
    bool first_ = true;
};

std::vector<uint8_t> with_head(uint32_t announced, const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> stream = StreamBuilder(announced).bytes();
    stream.insert(stream.end(), codes.begin(), codes.end());
    return stream;
}

struct Decoded {
    bool ok;
    std::string bytes;
    uint32_t announced;
};

Decoded decode(const std::vector<uint8_t>& stream) {
    uint32_t announced = 0xdeadbeef;
    ByteBuffer out = lzw_unpack(stream.data(), static_cast<uint32_t>(stream.size()), &announced);
    if (!out)
        return {false, "", announced};
    return {true, std::string(reinterpret_cast<const char*>(out.get()), announced), announced};
}

struct ExampleCase {
    std::vector<uint8_t> codes;
    uint32_t announced;
    std::string output;
};

TEST(LzwUnpack, DecodesTheFormatsExampleStreams) {
    const ExampleCase cases[] = {
        {{0x00, 0xC1, 0x20, 0x20}, 1, "A"},
        {{0x00, 0xC3, 0x10, 0x30, 0x10}, 3, "aaa"}, // 258 arrives while next_code is 258
        {{0x00, 0xC0, 0x40}, 0, ""},
    };
    for (const ExampleCase& c : cases) {
        const Decoded d = decode(with_head(c.announced, c.codes));
        ASSERT_TRUE(d.ok) << c.output;
        EXPECT_EQ(c.announced, d.announced);
        EXPECT_EQ(c.output, d.bytes);
    }
}

TEST(LzwUnpack, AnEarlyEndCodeGivesAZeroedBufferOfTheAnnouncedSize) {
    const Decoded end_first = decode(StreamBuilder(5).code(LZW_END).bytes());
    ASSERT_TRUE(end_first.ok);
    EXPECT_EQ(std::string(5, '\0'), end_first.bytes);

    const Decoded empty = decode(StreamBuilder(0).code(LZW_CLEAR).code(LZW_END).bytes());
    EXPECT_TRUE(empty.ok); // a valid empty buffer, not null

    // Fill a block with 0xAA and free it, so the next one of that size likely reuses it: the
    // bytes the stream does not write must still read as zero. (Four code bytes could hold
    // three 1024-byte codes, so the size is believable.)
    const uint32_t size = 3000;
    const std::vector<uint8_t> full(size, 0xAA);
    const std::vector<uint8_t> packed = lzw_pack(full.data(), full.size());
    ASSERT_EQ(std::string(size, '\xAA'), decode(packed).bytes);
    const Decoded short_one =
        decode(StreamBuilder(size).code(LZW_CLEAR).code('A').code(LZW_END).bytes());
    ASSERT_TRUE(short_one.ok);
    EXPECT_EQ('A' + std::string(size - 1, '\0'), short_one.bytes);
}

TEST(LzwUnpack, WrongMagicGivesNullAndLeavesTheSizeAlone) {
    for (const std::vector<uint8_t>& stream :
         {with_head(1, {0x00, 0xC1, 0x20, 0x20}), std::vector<uint8_t>{'Z', 'E', 'L'},
          std::vector<uint8_t>{}}) {
        std::vector<uint8_t> bad = stream;
        if (bad.size() >= 4)
            bad[3] = 't';
        uint32_t announced = 77;
        EXPECT_FALSE(lzw_unpack(bad.data(), static_cast<uint32_t>(bad.size()), &announced));
        EXPECT_EQ(77u, announced);
    }
}

// 254 literals after the clear: the 253 additions bring next_code to 511, so the code right
// after them is read with 10 bits; after a clear, codes are 9 bits again and 258 is reused.
TEST(LzwUnpack, WidensAfterNextCodeReaches511AndNarrowsAfterAClear) {
    std::string expected;
    StreamBuilder stream(0);
    stream.put(LZW_CLEAR, 9);
    for (int i = 0; i < 254; ++i) {
        const char literal = static_cast<char>('a' + i % 26);
        stream.put(static_cast<uint8_t>(literal), 9);
        expected += literal;
    }
    stream.put(258, 10); // "ab"
    expected += "ab";
    stream.put(LZW_CLEAR, 10);
    stream.put('x', 9).put('y', 9).put(258, 9); // 258 is "xy" again
    expected += "xyxy";
    stream.put(LZW_END, 9);

    std::vector<uint8_t> bytes = stream.bytes();
    const uint32_t size = static_cast<uint32_t>(expected.size());
    std::memcpy(bytes.data() + 4, &size, 4);
    const Decoded d = decode(bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(expected, d.bytes);
}

struct CodesCase {
    const char* name;
    std::vector<uint32_t> codes;
    std::string output;
};

class LzwUnpackCodes : public testing::TestWithParam<CodesCase> {};

TEST_P(LzwUnpackCodes, Decodes) {
    StreamBuilder stream(static_cast<uint32_t>(GetParam().output.size()));
    for (uint32_t c : GetParam().codes)
        stream.code(c);
    const Decoded d = decode(stream.bytes());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(GetParam().output, d.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LzwUnpackCodes,
    testing::Values(
        // 260 is next_code itself: the previous string plus its own first byte.
        CodesCase{"code_equal_to_next_code", {256, 'a', 'b', 258, 260, 257}, "abababa"},
        CodesCase{"code_above_next_code_reads_as_next_code", {256, 'a', 300, 257}, "aaa"},
        // After a clear, a code above 255 is emitted as its empty entry and adds nothing.
        CodesCase{"code_above_255_after_a_clear", {256, 300, 'b', 258, 257}, "bb"},
        CodesCase{"clear_after_clear", {256, 'q', 256, 256, 'r', 257}, "qr"},
        CodesCase{"end_right_after_a_clear", {256, 'a', 'b', 256, 257}, "ab"}),
    [](const testing::TestParamInfo<CodesCase>& info) { return info.param.name; });

// Streams that break the format's limits stop decoding and are refused as a whole.
struct BadCase {
    const char* name;
    std::vector<uint8_t> stream;
};

class LzwUnpackBad : public testing::TestWithParam<BadCase> {};

TEST_P(LzwUnpackBad, GivesNull) {
    EXPECT_FALSE(decode(GetParam().stream).ok);
}

std::vector<uint8_t> literal_run(uint32_t announced, int codes, uint32_t end = LZW_END) {
    StreamBuilder stream(announced);
    stream.code(LZW_CLEAR);
    for (int i = 0; i < codes; ++i)
        stream.code(static_cast<uint8_t>(i * 7));
    stream.code(end);
    return stream.bytes();
}

// 'a' then 258, 259, ...: each code is next_code itself and one byte longer than the last;
// code 258 + i stands for i + 2 bytes.
std::vector<uint8_t> growing_run(uint32_t last_code) {
    uint32_t total = 1;
    for (uint32_t c = 258; c <= last_code; ++c)
        total += c - 256;
    StreamBuilder stream(total);
    stream.code(LZW_CLEAR).code('a');
    for (uint32_t c = 258; c <= last_code; ++c)
        stream.code(c);
    stream.code(LZW_END);
    return stream.bytes();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LzwUnpackBad,
    testing::Values(
        BadCase{"first_code_a_literal", StreamBuilder(1).code('A').code(LZW_END).bytes()},
        BadCase{"first_code_an_entry", StreamBuilder(2).code(258).code(LZW_END).bytes()},
        BadCase{"no_end_code", StreamBuilder(1).code(LZW_CLEAR).code('A').bytes()},
        BadCase{"input_ends_inside_a_code",
                without_last_bytes(StreamBuilder(1).code(LZW_CLEAR).code('A').code(LZW_END).bytes(),
                                   1)},
        BadCase{"head_without_codes", StreamBuilder(0).bytes()},
        BadCase{"head_cut_short", std::vector<uint8_t>{'Z', 'E', 'L', 'T', 1, 0}},
        BadCase{"output_past_the_announced_size",
                StreamBuilder(1).code(LZW_CLEAR).code('A').code('B').code(LZW_END).bytes()},
        BadCase{"size_more_than_the_codes_could_hold",
                with_head(1000000, {0x00, 0xC1, 0x20, 0x20})},
        // 3839 codes after a clear fill entries up to 4095; one more would add code 4096.
        BadCase{"addition_past_4095", literal_run(3840, 3840)},
        BadCase{"entry_over_1024_bytes", growing_run(1281)}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(LzwUnpack, StreamsRightAtTheLimitsDecode) {
    const Decoded full_dictionary = decode(literal_run(3839, 3839));
    ASSERT_TRUE(full_dictionary.ok);
    EXPECT_EQ(3839u, full_dictionary.bytes.size());

    const Decoded longest_entry = decode(growing_run(1280)); // entry 1280 holds 1024 bytes
    ASSERT_TRUE(longest_entry.ok);
    EXPECT_EQ(std::string(longest_entry.announced, 'a'), longest_entry.bytes);
}

TEST(LzwUnpack, BytesAfterTheEndCodeAreNeverRead) {
    std::vector<uint8_t> stream = with_head(1, {0x00, 0xC1, 0x20, 0x20});
    stream.insert(stream.end(), {0xFF, 0x13, 0x37});
    EXPECT_EQ("A", decode(stream).bytes);
}

// Every call starts from a fresh dictionary and bit reader, whatever the last one left.
TEST(LzwUnpack, NothingCarriesOverFromTheLastStream) {
    const std::vector<uint8_t> noise = random_bytes(50000, 11);
    const std::vector<uint8_t> packed = lzw_pack(noise.data(), noise.size());
    const Decoded first = decode(packed);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(0, std::memcmp(first.bytes.data(), noise.data(), noise.size()));
    EXPECT_FALSE(decode(without_last_bytes(packed, 100)).ok);
    EXPECT_EQ("aaa", decode(with_head(3, {0x00, 0xC3, 0x10, 0x30, 0x10})).bytes);
    EXPECT_EQ(
        "bb",
        decode(StreamBuilder(2).code(256).code(300).code('b').code(258).code(257).bytes()).bytes);
}

// Releasing the dictionary's memory between streams changes nothing a decode gives: the
// single-byte codes come back, and long strings are rebuilt.
TEST(LzwUnpack, DecodesAfterTheDictionaryIsReleased) {
    const std::vector<uint8_t> noise = random_bytes(50000, 12);
    const std::vector<uint8_t> packed = lzw_pack(noise.data(), noise.size());
    ASSERT_TRUE(decode(packed).ok);
    lzw_release_dictionary();
    EXPECT_EQ("A", decode(with_head(1, {0x00, 0xC1, 0x20, 0x20})).bytes);
    lzw_release_dictionary();
    const Decoded again = decode(packed);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(0, std::memcmp(again.bytes.data(), noise.data(), noise.size()));
}

} // namespace
