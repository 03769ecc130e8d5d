// The LZW entry decoder on any stream, against a plain decoder that follows the format one
// bit and one code at a time: both must refuse the same streams and give the same bytes.
// The input also goes through the archive writer's encoder, and must decode back to itself.
#include "fuzz/fuzz_check.h"
#include "pak/lzw.h"
#include "tools/pak_writer/pak_writer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The plain decoder: the format's steps as they read, with the limits the real decoder
// enforces (a stream that breaks one is refused as a whole).
struct PlainLzw {
    uint32_t length[LZW_MAX_CODES];
    uint8_t bytes[LZW_MAX_CODES][LZW_MAX_ENTRY];
    uint32_t next_code;
    uint32_t code_width;
    const uint8_t* input;
    size_t input_length;
    size_t byte_index;
    unsigned bit_mask;
    std::vector<uint8_t> output;
    size_t out_pos;

    void reset() {
        for (uint32_t c = 0; c < 256; ++c) {
            length[c] = 1;
            bytes[c][0] = static_cast<uint8_t>(c);
        }
        for (uint32_t c = 256; c < LZW_MAX_CODES; ++c) {
            length[c] = 0;
            bytes[c][0] = 0;
        }
        next_code = LZW_FIRST_FREE;
        code_width = 9;
    }

    // The next code, or -1 when the input ends inside it.
    int read_code() {
        int code = 0;
        for (uint32_t i = 0; i < code_width; ++i) {
            if (byte_index >= input_length)
                return -1;
            if (input[byte_index] & bit_mask)
                code |= 1 << i;
            bit_mask >>= 1;
            if (bit_mask == 0) {
                bit_mask = 0x80;
                ++byte_index;
            }
        }
        return code;
    }

    bool add(const uint8_t* string, uint32_t string_length, uint8_t last) {
        if (next_code >= LZW_MAX_CODES || string_length + 1 > LZW_MAX_ENTRY)
            return false;
        std::memmove(bytes[next_code], string, string_length);
        bytes[next_code][string_length] = last;
        length[next_code] = string_length + 1;
        ++next_code;
        if (next_code == 511 || next_code == 1023 || next_code == 2047)
            ++code_width;
        return true;
    }

    bool emit(const uint8_t* string, uint32_t string_length) {
        if (string_length > output.size() - out_pos)
            return false;
        std::memcpy(output.data() + out_pos, string, string_length);
        out_pos += string_length;
        return true;
    }

    // False when the stream breaks a rule; output then means nothing.
    bool decode(const uint8_t* stream, size_t stream_length) {
        if (stream_length < LZW_HEAD_SIZE || std::memcmp(stream, LZW_MAGIC, 4) != 0)
            return false;
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | stream[4 + i];
        if (size > lzw_max_unpacked_size(static_cast<uint32_t>(stream_length)))
            return false;
        input = stream;
        input_length = stream_length;
        byte_index = LZW_HEAD_SIZE;
        bit_mask = 0x80;
        output.assign(size, 0);
        out_pos = 0;
        reset();
        int code = read_code();
        if (code != LZW_CLEAR && code != LZW_END)
            return false; // no previous code to build from, or no code at all
        int previous = -1;
        uint8_t scratch[LZW_MAX_ENTRY];
        while (code != LZW_END) {
            if (code < 0)
                return false;
            if (code == LZW_CLEAR) {
                reset();
                code = read_code();
                if (code == LZW_END)
                    break;
                if (code < 0 || !emit(bytes[code], length[code]))
                    return false;
                previous = code;
            } else if (static_cast<uint32_t>(code) < next_code) {
                if (!emit(bytes[code], length[code]))
                    return false;
                const uint32_t n = length[previous];
                std::memcpy(scratch, bytes[previous], n);
                if (!add(scratch, n, bytes[code][0]))
                    return false;
                previous = code;
            } else {
                const uint32_t n = length[previous];
                std::memcpy(scratch, bytes[previous], n);
                if (!add(scratch, n, bytes[previous][0]))
                    return false;
                if (!emit(bytes[next_code - 1], length[next_code - 1]))
                    return false;
                previous = code;
            }
            code = read_code();
        }
        return true;
    }
};

PlainLzw plain; // 4 MiB: static, like the real decoder's dictionary

void check_against_plain(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX)
        return;
    uint32_t announced = 0xdeadbeef;
    const ByteBuffer bytes = lzw_unpack(data, static_cast<uint32_t>(size), &announced);
    const bool plain_ok = plain.decode(data, size);
    FUZZ_CHECK(static_cast<bool>(bytes) == plain_ok);
    if (size < 4 || std::memcmp(data, LZW_MAGIC, 4) != 0)
        FUZZ_CHECK(announced == 0xdeadbeef); // a stream of another kind leaves the size alone
    if (!bytes)
        return;
    FUZZ_CHECK(announced == plain.output.size());
    FUZZ_CHECK(announced == 0 || std::memcmp(bytes.get(), plain.output.data(), announced) == 0);
}

void check_round_trip(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> stream = lzw_pack(data, size);
    FUZZ_CHECK(!stream.empty());
    uint32_t announced = 0;
    const ByteBuffer bytes =
        lzw_unpack(stream.data(), static_cast<uint32_t>(stream.size()), &announced);
    FUZZ_CHECK(bytes != nullptr);
    FUZZ_CHECK(announced == size);
    FUZZ_CHECK(size == 0 || std::memcmp(bytes.get(), data, size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_against_plain(data, size);
    check_round_trip(data, size);
    return 0;
}
