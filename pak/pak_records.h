// The archive's on-disk records: the file header and each entry's header, with their byte
// encoding. The reader (pak.cpp) and the archive writer of the tools share them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t PAK_VERSION = 0x10000;
constexpr uint32_t PAK_FLAG_LZW = 1;
constexpr uint32_t PAK_FLAG_STORED = 2;
constexpr uint32_t PAK_FLAG_ZLIB = 4;
constexpr size_t PAK_HEADER_SIZE = 64;
constexpr size_t PAK_ENTRY_HEADER_SIZE = 64;
constexpr char PAK_MAGIC[8] = {'[', 'V', 'E', 'S', 'S', 'K', 'O', ']'};

struct PakDate {
    uint16_t year; // full year, e.g. 2001
    uint8_t month; // 0 = January
    uint8_t day;   // 1-31
};

struct PakHeader {
    char magic[8]; // "[VESSKO]", no NUL
    uint32_t version;
    PakDate date1;
    PakDate date2;
    int32_t entry_count;
    uint8_t reserved[40];
};

struct PakEntryHeader {
    uint32_t entry_size;    // 64 + names block + packed_size
    uint32_t unpacked_size; // note: before packed_size in the file
    uint32_t packed_size;
    uint32_t flags;
    PakDate date;
};

// Byte-level encoding of the on-disk records (little-endian, field by field).
void pak_header_encode(const PakHeader& header, uint8_t out[PAK_HEADER_SIZE]);
PakHeader pak_header_decode(const uint8_t in[PAK_HEADER_SIZE]);
void pak_entry_header_encode(const PakEntryHeader& header, uint8_t out[PAK_ENTRY_HEADER_SIZE]);
PakEntryHeader pak_entry_header_decode(const uint8_t in[PAK_ENTRY_HEADER_SIZE]);
// The header of a new archive with no entries, dated date.
PakHeader pak_header_new(PakDate date);
// The UTC date of that moment as the archive stores it (month counted from 0); all zeros
// when the system cannot represent the moment.
PakDate pak_date_from_time(int64_t unix_seconds);

// The storage method that reads an entry with these flags: PAK_FLAG_STORED, PAK_FLAG_LZW or
// PAK_FLAG_ZLIB, tested in that order; 0 when none of the three bits is set.
uint32_t pak_entry_method(uint32_t flags);
// "stored", "lzw", "zlib", or "unreadable" when no method bit is set.
const char* pak_method_name(uint32_t flags);
