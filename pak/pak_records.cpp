/*
 * Translates the archive's two 64-byte records between structs and little-endian bytes, one field
 * at a time at fixed offsets, so struct padding never reaches the file. Each encoder and its
 * decoder share one layout, so an offset changed in one must change in the other. Decoding
 * validates nothing: magic, version and sizes come back as found, for the caller to judge.
 */
#include "pak/pak_records.h"

#include "pak/byte_order.h"
#include "platform/utc_date.h"

#include <cstring>

// Takes four bytes: 5 January 2001 becomes D1 07 00 05.
static void pak_date_encode(const PakDate& date, uint8_t* out) {
    le_write_u16(out, date.year);
    out[2] = date.month;
    out[3] = date.day;
}

static PakDate pak_date_decode(const uint8_t* in) {
    return PakDate{le_read_u16(in), in[2], in[3]};
}

void pak_header_encode(const PakHeader& header, uint8_t out[PAK_HEADER_SIZE]) {
    std::memcpy(out, header.magic, 8);
    le_write_u32(out + 8, header.version);
    pak_date_encode(header.date1, out + 12);
    pak_date_encode(header.date2, out + 16);
    le_write_u32(out + 20, static_cast<uint32_t>(header.entry_count));
    // Bytes 24 to 63, so the whole header is written without clearing it first.
    std::memcpy(out + 24, header.reserved, sizeof header.reserved);
}

PakHeader pak_header_decode(const uint8_t in[PAK_HEADER_SIZE]) {
    PakHeader header{};
    std::memcpy(header.magic, in, 8);
    header.version = le_read_u32(in + 8);
    header.date1 = pak_date_decode(in + 12);
    header.date2 = pak_date_decode(in + 16);
    // A stored 0xffffffff becomes -1, and read_directory's loop then reads no entries.
    header.entry_count = static_cast<int32_t>(le_read_u32(in + 20));
    std::memcpy(header.reserved, in + 24, sizeof header.reserved);
    return header;
}

void pak_entry_header_encode(const PakEntryHeader& header, uint8_t out[PAK_ENTRY_HEADER_SIZE]) {
    // The fields fill only bytes 0 to 19; this keeps the buffer's old contents out of the rest.
    std::memset(out, 0, PAK_ENTRY_HEADER_SIZE);
    le_write_u32(out, header.entry_size);
    le_write_u32(out + 4, header.unpacked_size);
    le_write_u32(out + 8, header.packed_size);
    le_write_u32(out + 12, header.flags);
    pak_date_encode(header.date, out + 16);
}

PakEntryHeader pak_entry_header_decode(const uint8_t in[PAK_ENTRY_HEADER_SIZE]) {
    PakEntryHeader header{};
    header.entry_size = le_read_u32(in);
    header.unpacked_size = le_read_u32(in + 4);
    header.packed_size = le_read_u32(in + 8);
    header.flags = le_read_u32(in + 12);
    header.date = pak_date_decode(in + 16);
    return header;
}

PakHeader pak_header_new(PakDate date) {
    PakHeader header{};
    std::memcpy(header.magic, PAK_MAGIC, sizeof header.magic);
    header.version = PAK_VERSION;
    header.date1 = date;
    header.date2 = date;
    header.entry_count = 0;
    return header;
}

PakDate pak_date_from_time(int64_t unix_seconds) {
    UtcDate date{};
    // Day 0 marks the failure, since real days start at 1.
    if (!utc_date_of(unix_seconds, &date))
        return PakDate{0, 0, 0};
    return PakDate{static_cast<uint16_t>(date.year), static_cast<uint8_t>(date.month),
                   static_cast<uint8_t>(date.day)};
}

uint32_t pak_entry_method(uint32_t flags) {
    // Order decides when several bits are set: flags 6 gives stored, flags 5 gives LZW.
    if (flags & PAK_FLAG_STORED)
        return PAK_FLAG_STORED;
    if (flags & PAK_FLAG_LZW)
        return PAK_FLAG_LZW;
    if (flags & PAK_FLAG_ZLIB)
        return PAK_FLAG_ZLIB;
    return 0;
}

const char* pak_method_name(uint32_t flags) {
    // Shares the choice read_entry makes, so the name matches the decoder used.
    switch (pak_entry_method(flags)) {
    case PAK_FLAG_STORED:
        return "stored";
    case PAK_FLAG_LZW:
        return "lzw";
    case PAK_FLAG_ZLIB:
        return "zlib";
    default:
        return "unreadable";
    }
}
