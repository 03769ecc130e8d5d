// The LZW encoder for archive entries. It mirrors the viewer's decoder step for step: the
// decoder adds an entry only when it reads the code after the one that defines it, so its
// next free code trails ours by one, and every code is written at the decoder's width.
#include "pak/byte_order.h"
#include "pak/lzw.h"
#include "tools/pak_writer/pak_writer.h"

#include <cstring>
#include <memory>

namespace {

// Matches stop one byte short of an entry's limit, so the entry the decoder builds from a
// match and the next byte is never longer than LZW_MAX_ENTRY.
constexpr uint32_t LZW_MAX_MATCH = LZW_MAX_ENTRY - 1;
constexpr uint32_t HASH_SLOTS = 1 << 14; // twice the dictionary, kept sparse

// Dictionary of (prefix code, next byte) -> code, cleared by bumping a generation number.
struct LzwEncoderTable {
    uint32_t key[HASH_SLOTS];
    uint32_t generation[HASH_SLOTS];
    uint16_t code[HASH_SLOTS];
    uint32_t current = 1;

    static uint32_t slot_of(uint32_t k) { return (k * 0x9E3779B1u) >> (32 - 14); }

    void clear() { ++current; }

    // The code for prefix + byte, or -1.
    int find(uint32_t prefix, uint8_t byte) const {
        const uint32_t k = prefix << 8 | byte;
        for (uint32_t s = slot_of(k);; s = (s + 1) & (HASH_SLOTS - 1)) {
            if (generation[s] != current)
                return -1;
            if (key[s] == k)
                return code[s];
        }
    }

    void insert(uint32_t prefix, uint8_t byte, uint32_t value) {
        const uint32_t k = prefix << 8 | byte;
        uint32_t s = slot_of(k);
        while (generation[s] == current)
            s = (s + 1) & (HASH_SLOTS - 1);
        generation[s] = current;
        key[s] = k;
        code[s] = static_cast<uint16_t>(value);
    }
};

// Bits in the decoder's order: each code lowest bit first, each byte filled from 0x80 down.
class LzwBitWriter {
public:
    explicit LzwBitWriter(std::vector<uint8_t>* out) : out_(out) {}

    void put(uint32_t code, uint32_t width) {
        acc_ |= uint64_t{code} << count_;
        count_ += width;
        while (count_ >= 8) {
            out_->push_back(reverse_byte(static_cast<uint8_t>(acc_)));
            acc_ >>= 8;
            count_ -= 8;
        }
    }

    void flush() {
        if (count_ > 0)
            out_->push_back(reverse_byte(static_cast<uint8_t>(acc_)));
        acc_ = 0;
        count_ = 0;
    }

private:
    static uint8_t reverse_byte(uint8_t b) {
        b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
        b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
        return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    }

    std::vector<uint8_t>* out_;
    uint64_t acc_ = 0;
    uint32_t count_ = 0;
};

// The width at which the decoder reads its next code, given its next free code.
uint32_t lzw_decoder_width(uint32_t decoder_next) {
    if (decoder_next < 511)
        return 9;
    if (decoder_next < 1023)
        return 10;
    if (decoder_next < 2047)
        return 11;
    return 12;
}

class LzwEncoder {
public:
    explicit LzwEncoder(std::vector<uint8_t>* out) : bits_(out) {}

    void encode(const uint8_t* bytes, size_t length) {
        clear();
        size_t pos = 0;
        while (pos < length) {
            // The decoder would add code 4096 with the next code: start afresh.
            if (!first_after_clear_ && decoder_next_ == LZW_MAX_CODES)
                clear();
            uint32_t match = bytes[pos];
            uint32_t match_length = 1;
            while (pos + match_length < length && match_length < LZW_MAX_MATCH) {
                const int longer = table_.find(match, bytes[pos + match_length]);
                if (longer < 0)
                    break;
                match = static_cast<uint32_t>(longer);
                ++match_length;
            }
            put_code(match);
            if (pos + match_length < length)
                add_entry(match, match_length, bytes[pos + match_length]);
            pos += match_length;
        }
        bits_.put(LZW_END, lzw_decoder_width(decoder_next_));
        bits_.flush();
    }

private:
    void clear() {
        bits_.put(LZW_CLEAR, lzw_decoder_width(decoder_next_));
        table_.clear();
        next_code_ = LZW_FIRST_FREE;
        decoder_next_ = LZW_FIRST_FREE;
        first_after_clear_ = true;
    }

    void put_code(uint32_t code) {
        bits_.put(code, lzw_decoder_width(decoder_next_));
        if (!first_after_clear_)
            ++decoder_next_;
        first_after_clear_ = false;
    }

    // Numbers match + next as the decoder will; an entry too long to extend is numbered but
    // never matched.
    void add_entry(uint32_t match, uint32_t match_length, uint8_t next) {
        if (next_code_ >= LZW_MAX_CODES)
            return;
        if (match_length < LZW_MAX_MATCH)
            table_.insert(match, next, next_code_);
        ++next_code_;
    }

    LzwBitWriter bits_;
    LzwEncoderTable table_{};
    uint32_t next_code_ = LZW_FIRST_FREE;    // our next entry
    uint32_t decoder_next_ = LZW_FIRST_FREE; // the decoder's next entry, one behind ours
    bool first_after_clear_ = true;          // the code after a clear adds nothing
};

} // namespace

std::vector<uint8_t> lzw_pack(const uint8_t* bytes, size_t length) {
    if (length > UINT32_MAX)
        return {};
    std::vector<uint8_t> out(LZW_HEAD_SIZE);
    std::memcpy(out.data(), LZW_MAGIC, sizeof LZW_MAGIC);
    le_write_u32(out.data() + 4, static_cast<uint32_t>(length));
    out.reserve(LZW_HEAD_SIZE + length / 2 + 64);
    auto encoder = std::make_unique<LzwEncoder>(&out);
    encoder->encode(bytes, length);
    return out;
}
