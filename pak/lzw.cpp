#include "pak/lzw.h"

#include "pak/byte_order.h"
#include "platform/large_buffer.h"

#include <array>
#include <cstring>

// Everything on the decoding path is inlined into one loop, so the cursor lives in
// registers rather than being reloaded after every byte written to the output.
#define LZW_INLINE inline __attribute__((always_inline))

namespace {

struct LzwEntry {
    uint32_t length;              // bytes in use
    uint8_t bytes[LZW_MAX_ENTRY]; // the code's whole string, so emitting it is one copy
};

// The decoder's position in its input and output and in the code space.
struct LzwCursor {
    uint32_t next_code;  // code of the next added entry
    uint32_t code_width; // bits in the next code, 9-12
    uint32_t widen_at;   // the next_code after which codes are one bit wider
    const uint8_t* input;
    uint32_t input_length;
    // Position of the next bit, counted from the start of input: one counter instead of a
    // byte index and a bit mask, so that reading a code advances it with one addition.
    uint64_t bit_index;
    uint64_t fast_limit; // below it, four whole bytes are left from the next bit's byte
    uint8_t* output;
    uint32_t output_size;
    uint32_t out_pos;
};

// Aligned to a huge page so that the first touch of its 4 MiB costs a few faults, not a
// thousand.
struct alignas(STATIC_HUGE_PAGE_ALIGN) LzwState {
    LzwEntry dictionary[LZW_MAX_CODES];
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

LzwState lzw;               // the one decoder state
bool lzw_ready = false;     // literals set and the dictionary advised to use huge pages
const LzwEntry lzw_empty{}; // what every code at or above next_code stands for

} // namespace

static void lzw_prepare_dictionary() {
    large_region_advise_huge(&lzw.dictionary, sizeof lzw.dictionary);
    for (uint32_t c = 0; c < 256; ++c) {
        lzw.dictionary[c].length = 1;
        lzw.dictionary[c].bytes[0] = static_cast<uint8_t>(c);
    }
    lzw_ready = true;
}

void lzw_release_dictionary() {
    // Whatever the pages hold afterwards, the literals are set again before the next decode.
    large_region_discard(&lzw.dictionary, sizeof lzw.dictionary);
    lzw_ready = false;
}

// Entries 256 and up count as empty until an addition fills them again: codes at or above
// next_code are never looked up, only replaced by lzw_empty, so nothing needs clearing.
static LZW_INLINE void lzw_reset(LzwCursor& c) {
    c.next_code = LZW_FIRST_FREE;
    c.code_width = 9;
    c.widen_at = 511;
}

// The entry a code stands for right now.
static LZW_INLINE const LzwEntry& lzw_entry(const LzwCursor& c, uint32_t code) {
    return code < 256 || (code >= LZW_FIRST_FREE && code < c.next_code) ? lzw.dictionary[code]
                                                                        : lzw_empty;
}

// The byte that the next bit comes from, and the next bit's mask within it (0x80 first).
static LZW_INLINE uint64_t lzw_byte_index(const LzwCursor& c) {
    return c.bit_index >> 3;
}
static LZW_INLINE uint32_t lzw_bit_mask(const LzwCursor& c) {
    return 0x80u >> (c.bit_index & 7);
}

// The next bit, or -1 when the input has run out.
static LZW_INLINE int lzw_read_bit(LzwCursor& c) {
    if (lzw_byte_index(c) >= c.input_length)
        return -1;
    const int bit = (c.input[lzw_byte_index(c)] & lzw_bit_mask(c)) ? 1 : 0;
    ++c.bit_index;
    return bit;
}

// The next width-bit code, or -1 when the input ends inside it.
static LZW_INLINE int lzw_read_code_at(LzwCursor& c, uint32_t width) {
    if (c.bit_index < c.fast_limit) {
        // Away from the end: the code's bits come from one 32-bit window.
        uint32_t window;
        std::memcpy(&window, c.input + lzw_byte_index(c), 4);
        window = __builtin_bswap32(window) << (c.bit_index & 7);
        c.bit_index += width;
        // The next 12 bits reversed: the code in the low width bits, the next code's above.
        return reverse12[window >> 20] & ((1u << width) - 1);
    }
    int code = 0;
    for (uint32_t i = 0; i < width; ++i) {
        const int bit = lzw_read_bit(c);
        if (bit < 0)
            return -1;
        code |= bit << i;
    }
    return code;
}

// The next code_width-bit code, or -1 when the input ends inside it.
static LZW_INLINE int lzw_read_code(LzwCursor& c) {
    return lzw_read_code_at(c, c.code_width);
}

// The width of codes once one more entry is added: one more when next_code becomes 511,
// 1023 or 2047, one code before a power of two.
static LZW_INLINE uint32_t lzw_width_after_add(const LzwCursor& c) {
    return c.code_width + (c.next_code + 1 == c.widen_at);
}

// Copies length bytes in 16-byte blocks, so short strings cost no call: reads and writes
// up to 15 bytes past length, which both sides must have room for.
static LZW_INLINE void lzw_copy_blocks(uint8_t* to, const uint8_t* from, uint32_t length) {
    for (uint32_t i = 0; i < length; i += 16)
        std::memcpy(to + i, from + i, 16);
}

// Stores previous + last as entry next_code and widens the codes one before a power of two.
// False when the dictionary is full or the entry would exceed LZW_MAX_ENTRY bytes.
static LZW_INLINE bool lzw_add(LzwCursor& c, const LzwEntry& previous, uint8_t last) {
    const uint32_t length = previous.length;
    if (c.next_code >= LZW_MAX_CODES || length >= LZW_MAX_ENTRY)
        return false;
    LzwEntry& entry = lzw.dictionary[c.next_code];
    lzw_copy_blocks(entry.bytes, previous.bytes, length); // length <= 1023: within the entry
    entry.bytes[length] = last;
    entry.length = length + 1;
    if (++c.next_code == c.widen_at) {
        ++c.code_width;
        c.widen_at = c.widen_at == 2047 ? UINT32_MAX : c.widen_at * 2 + 1; // no width above 12
    }
    return true;
}

// Appends the entry's string to the output; false when it would pass the announced size.
static LZW_INLINE bool lzw_emit(LzwCursor& c, const LzwEntry& entry) {
    const uint32_t length = entry.length;
    const uint32_t room = c.output_size - c.out_pos;
    // Bytes written past the string are overwritten by the next one or zeroed at the end.
    if (room >= LZW_MAX_ENTRY + 15) // room for any entry's blocks: one test for the common case
        lzw_copy_blocks(c.output + c.out_pos, entry.bytes, length);
    else if (length > room)
        return false;
    else
        std::memcpy(c.output + c.out_pos, entry.bytes, length);
    c.out_pos += length;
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

// Runs the code loop from the cursor's position. Returns null on success, else the reason.
// A stream that breaks the format's limits stops there and is refused as a whole.
static LZW_INLINE const char* lzw_decode_codes(LzwCursor& c) {
    int code = lzw_read_code(c);
    if (code != LZW_CLEAR && code != LZW_END)
        return code < 0 ? "LZW stream ends before its end code"
                        : "LZW stream does not begin with a clear or end code";
    const LzwEntry* previous = &lzw_empty;
    while (code != LZW_END) {
        if (code < 0)
            return "LZW stream ends before its end code";
        if (code == LZW_CLEAR) {
            lzw_reset(c);
            code = lzw_read_code(c);
            if (code == LZW_END)
                break;
            if (code < 0)
                return "LZW stream ends before its end code";
            // The code after a clear adds nothing; a code above 255 emits an empty entry.
            previous = &lzw_entry(c, static_cast<uint32_t>(code));
            if (!lzw_emit(c, *previous))
                return "LZW stream writes past its announced size";
            code = lzw_read_code(c);
            continue;
        }
        // Every other code adds an entry, so the width of the code after it is known now:
        // reading that code first lets the bit reader run alongside this code's copies.
        const int following = lzw_read_code_at(c, lzw_width_after_add(c));
        if (static_cast<uint32_t>(code) < c.next_code) {
            const LzwEntry& entry = lzw.dictionary[code];
            if (!lzw_emit(c, entry))
                return "LZW stream writes past its announced size";
            if (!lzw_add(c, *previous, entry.bytes[0]))
                return "LZW stream overflows its dictionary";
            previous = &entry;
        } else {
            // The string not yet known to us: previous plus its own first byte. A code
            // beyond next_code is read the same way.
            if (!lzw_add(c, *previous, previous->bytes[0]))
                return "LZW stream overflows its dictionary";
            if (!lzw_emit(c, lzw.dictionary[c.next_code - 1]))
                return "LZW stream writes past its announced size";
            previous = &lzw_entry(c, static_cast<uint32_t>(code));
        }
        code = following;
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

    if (!lzw_ready)
        lzw_prepare_dictionary();
    LzwCursor c{};
    c.input = stream;
    c.input_length = stream_length;
    c.bit_index = uint64_t{LZW_HEAD_SIZE} * 8;
    c.fast_limit = stream_length >= 4 ? (uint64_t{stream_length} - 3) * 8 : 0;
    c.output = output.get();
    c.output_size = size;
    c.out_pos = 0;
    lzw_reset(c);
    if (const char* failure = lzw_decode_codes(c))
        return lzw_fail(why, failure);
    // An end code may come before the announced size; the rest is zero, never stale memory.
    std::memset(output.get() + c.out_pos, 0, size - c.out_pos);
    return output;
}
