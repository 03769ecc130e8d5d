#include "pak/lzw.h"

#include "pak/byte_order.h"

#include <array>
#include <cstring>

namespace {

struct LzwEntry {
    uint32_t length;              // bytes in use
    uint8_t bytes[LZW_MAX_ENTRY]; // the code's whole string, so emitting it is one copy
};

struct LzwState {
    LzwEntry dictionary[LZW_MAX_CODES];
    uint32_t next_code;  // code of the next added entry
    uint32_t code_width; // bits in the next code, 9-12
    const uint8_t* input;
    uint32_t input_length;
    uint32_t byte_index; // byte that the next bit comes from
    uint32_t bit_mask;   // that bit within the byte, 0x80 first
    uint8_t* output;
    uint32_t output_size;
    uint32_t out_pos;
};

// Bit i of the index moved to bit 11 - i: a code read most significant bit first turned
// into the stream's order, where the first bit read is the code's lowest.
std::array<uint16_t, LZW_MAX_CODES> make_reverse_table() {
    std::array<uint16_t, LZW_MAX_CODES> table{};
    for (uint32_t v = 0; v < LZW_MAX_CODES; ++v) {
        uint32_t r = 0;
        for (int bit = 0; bit < 12; ++bit)
            r |= ((v >> bit) & 1u) << (11 - bit);
        table[v] = static_cast<uint16_t>(r);
    }
    return table;
}

const std::array<uint16_t, LZW_MAX_CODES> reverse12 = make_reverse_table();

// Starts with next_code at the top, so the first reset clears every entry.
LzwState lzw = {{}, LZW_MAX_CODES, 9, nullptr, 0, 0, 0x80, nullptr, 0, 0};
bool literals_ready = false;

} // namespace

// Entries from next_code up are already empty (additions only ever fill next_code), so
// clearing the ones added since the last reset leaves every entry 256-4095 empty.
static void lzw_reset() {
    if (!literals_ready) {
        for (uint32_t c = 0; c < 256; ++c) {
            lzw.dictionary[c].length = 1;
            lzw.dictionary[c].bytes[0] = static_cast<uint8_t>(c);
        }
        literals_ready = true;
    }
    for (uint32_t c = LZW_FIRST_FREE; c < lzw.next_code; ++c) {
        lzw.dictionary[c].length = 0;
        lzw.dictionary[c].bytes[0] = 0;
    }
    lzw.next_code = LZW_FIRST_FREE;
    lzw.code_width = 9;
}

// The next bit, or -1 when the input has run out.
static int lzw_read_bit() {
    if (lzw.byte_index >= lzw.input_length)
        return -1;
    const int bit = (lzw.input[lzw.byte_index] & lzw.bit_mask) ? 1 : 0;
    lzw.bit_mask >>= 1;
    if (lzw.bit_mask == 0) {
        lzw.bit_mask = 0x80;
        ++lzw.byte_index;
    }
    return bit;
}

// The next code_width-bit code, or -1 when the input ends inside it.
static int lzw_read_code() {
    const uint32_t width = lzw.code_width;
    if (lzw.byte_index + 4 <= lzw.input_length) {
        // Away from the end: take the code's bits from a 32-bit window in one step.
        const uint8_t* p = lzw.input + lzw.byte_index;
        const uint32_t window = static_cast<uint32_t>(p[0]) << 24 |
                                static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | p[3];
        const uint32_t used = 7 - static_cast<uint32_t>(__builtin_ctz(lzw.bit_mask));
        const uint32_t bits = (window << used) >> (32 - width);
        const uint32_t end = used + width;
        lzw.byte_index += end >> 3;
        lzw.bit_mask = 0x80u >> (end & 7);
        return reverse12[bits << (12 - width)];
    }
    int code = 0;
    for (uint32_t i = 0; i < width; ++i) {
        const int bit = lzw_read_bit();
        if (bit < 0)
            return -1;
        code |= bit << i;
    }
    return code;
}

// Stores previous + last as entry next_code and widens the codes one before a power of two.
// False when the dictionary is full or the entry would exceed LZW_MAX_ENTRY bytes.
static bool lzw_add(const LzwEntry& previous, uint8_t last) {
    if (lzw.next_code >= LZW_MAX_CODES || previous.length >= LZW_MAX_ENTRY)
        return false;
    LzwEntry& entry = lzw.dictionary[lzw.next_code];
    std::memcpy(entry.bytes, previous.bytes, previous.length);
    entry.bytes[previous.length] = last;
    entry.length = previous.length + 1;
    ++lzw.next_code;
    if (lzw.next_code == 511 || lzw.next_code == 1023 || lzw.next_code == 2047)
        ++lzw.code_width;
    return true;
}

// Appends the entry's string to the output; false when it would pass the announced size.
static bool lzw_emit(const LzwEntry& entry) {
    if (entry.length > lzw.output_size - lzw.out_pos)
        return false;
    std::memcpy(lzw.output + lzw.out_pos, entry.bytes, entry.length);
    lzw.out_pos += entry.length;
    return true;
}

uint64_t lzw_max_unpacked_size(uint32_t stream_length) {
    if (stream_length < LZW_HEAD_SIZE)
        return 0;
    return (uint64_t{stream_length - LZW_HEAD_SIZE} * 8 / 9) * LZW_MAX_ENTRY;
}

static ByteBuffer lzw_fail(const char** why, const char* reason) {
    if (why)
        *why = reason;
    return nullptr;
}

// Runs the code loop over the prepared state. Returns null on success, else the reason.
// A stream that breaks the format's limits stops there and is refused as a whole.
static const char* lzw_decode_codes() {
    int code = lzw_read_code();
    if (code != LZW_CLEAR && code != LZW_END)
        return code < 0 ? "LZW stream ends before its end code"
                        : "LZW stream does not begin with a clear or end code";
    uint32_t previous = 0;
    while (code != LZW_END) {
        if (code < 0)
            return "LZW stream ends before its end code";
        if (code == LZW_CLEAR) {
            lzw_reset();
            code = lzw_read_code();
            if (code == LZW_END)
                break;
            if (code < 0)
                continue;
            // The code after a clear adds nothing; a code above 255 emits an empty entry.
            if (!lzw_emit(lzw.dictionary[code]))
                return "LZW stream writes past its announced size";
            previous = static_cast<uint32_t>(code);
        } else if (static_cast<uint32_t>(code) < lzw.next_code) {
            const LzwEntry& entry = lzw.dictionary[code];
            if (!lzw_emit(entry))
                return "LZW stream writes past its announced size";
            if (!lzw_add(lzw.dictionary[previous], entry.bytes[0]))
                return "LZW stream overflows its dictionary";
            previous = static_cast<uint32_t>(code);
        } else {
            // The string not yet known to us: previous plus its own first byte. A code
            // beyond next_code is read the same way.
            const LzwEntry& prior = lzw.dictionary[previous];
            if (!lzw_add(prior, prior.bytes[0]))
                return "LZW stream overflows its dictionary";
            if (!lzw_emit(lzw.dictionary[lzw.next_code - 1]))
                return "LZW stream writes past its announced size";
            previous = static_cast<uint32_t>(code);
        }
        code = lzw_read_code();
    }
    return nullptr;
}

ByteBuffer lzw_unpack(const uint8_t* stream, uint32_t stream_length, uint32_t* announced_size,
                      const char** why) {
    if (!stream || stream_length < sizeof LZW_MAGIC ||
        std::memcmp(stream, LZW_MAGIC, sizeof LZW_MAGIC) != 0)
        return lzw_fail(why, "LZW stream lacks the \"ZELT\" magic");
    if (stream_length < LZW_HEAD_SIZE)
        return lzw_fail(why, "LZW stream ends inside its head");
    const uint32_t size = le_read_u32(stream + 4);
    *announced_size = size;
    if (size > lzw_max_unpacked_size(stream_length))
        return lzw_fail(why, "LZW stream announces more bytes than its codes could hold");
    ByteBuffer output = byte_buffer_alloc(size);
    if (!output)
        return lzw_fail(why, "out of memory");

    lzw.input = stream;
    lzw.input_length = stream_length;
    lzw.byte_index = LZW_HEAD_SIZE;
    lzw.bit_mask = 0x80;
    lzw.output = output.get();
    lzw.output_size = size;
    lzw.out_pos = 0;
    lzw_reset();
    const char* failure = lzw_decode_codes();
    lzw.input = nullptr;
    lzw.output = nullptr;
    if (failure)
        return lzw_fail(why, failure);
    // An end code may come before the announced size; the rest is zero, never stale memory.
    std::memset(output.get() + lzw.out_pos, 0, size - lzw.out_pos);
    return output;
}
