// The Vessko archive: the file format, the in-memory directory and reading entries by name.
// Owns the one process-wide archive and the fallback directory for loose files.
#pragma once

#include "pak/byte_buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t PAK_VERSION = 0x10000;
constexpr uint32_t PAK_FLAG_LZW = 1;
constexpr uint32_t PAK_FLAG_STORED = 2;
constexpr uint32_t PAK_FLAG_ZLIB = 4;
constexpr size_t PAK_HEADER_SIZE = 64;
constexpr size_t PAK_ENTRY_HEADER_SIZE = 64;
constexpr size_t PAK_FALLBACK_DIR_SIZE = 1024;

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
// Today's date in UTC as the archive stores it (month counted from 0).
PakDate pak_date_from_time(int64_t unix_seconds);

struct PakEntry {
    char* name;  // owned by the list
    char* extra; // owned by the list
    uint32_t packed_size;
    uint32_t unpacked_size;
    uint32_t offset; // of the entry's header, not its data
    PakDate date;
    uint32_t flags;
};

// Growable array of directory records; owns the records' texts.
class PakEntryList {
public:
    PakEntryList();
    ~PakEntryList();
    PakEntryList(const PakEntryList&) = delete;
    PakEntryList& operator=(const PakEntryList&) = delete;

    // Copies the record in by value; the list takes ownership of its texts.
    bool append(const PakEntry& record);
    // Null when index is negative or not below size().
    const PakEntry* at(int index) const;
    int size() const { return count; }

private:
    PakEntry* items;
    int count;
    int capacity;
};

class PakArchive {
public:
    PakArchive() = default;
    ~PakArchive() { close(); }
    PakArchive(const PakArchive&) = delete;
    PakArchive& operator=(const PakArchive&) = delete;

    // Opens the file and reads its directory; creates an empty archive when the file does
    // not exist. False when it cannot be opened or is not an archive; the file is untouched.
    bool open(const char* file_name);
    // Like open, but never creates a file (for tools that only read).
    bool open_existing(const char* file_name);
    // Always true; safe on a closed archive.
    bool close();
    bool is_open() const { return file != nullptr; }

    // Index of the first entry with exactly this name, or -1.
    int find(const char* name) const;
    // The entry's unpacked bytes, or null when missing or unreadable. Caller owns it.
    ByteBuffer read(const char* name);
    // The directory's unpacked size, or -1 when there is no such entry.
    int unpacked_size(const char* name) const;

    const PakEntryList* directory() const { return entries; }
    const PakHeader& archive_header() const { return header; }

private:
    PakEntryList* entries = nullptr;
    FILE* file = nullptr;
    PakHeader header{};
};

// Opens the process-wide archive (null name: none) and stores the fallback directory.
// False only when the named archive cannot be opened.
bool pak_init(const char* archive_name, const char* fallback_dir);
// Closes the process-wide archive and forgets the fallback directory (exit and tests).
void pak_shutdown();
// Whether pak_init opened the process-wide archive.
bool pak_is_available();
// The process-wide archive.
PakArchive& pak_global_archive();
// The fallback directory that pak_init stored, with its trailing separator ("" before).
const char* pak_fallback_directory();
