// The Vessko archive: the file format, the in-memory directory and reading entries by name.
// Owns the one process-wide archive and the fallback directory for loose files.
#pragma once

#include "pak/byte_buffer.h"
#include "pak/pak_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t PAK_FALLBACK_DIR_SIZE = 1024;

struct PakEntry {
    char* name;  // owned by the list
    char* extra; // owned by the list
    uint32_t packed_size;
    uint32_t unpacked_size;
    uint32_t offset; // of the entry's header, not its data
    PakDate date;
    uint32_t flags;
};

// Where the entry's data begins in the file: after its header and its two texts (taken from
// the texts, not from entry_size).
uint64_t pak_data_offset(const PakEntry& entry);

// Growable array of directory records; owns the records' texts.
class PakEntryList {
public:
    PakEntryList();
    ~PakEntryList();
    PakEntryList(const PakEntryList&) = delete;
    PakEntryList& operator=(const PakEntryList&) = delete;

    // Copies the record in by value; the list takes ownership of its texts. False only when
    // the array cannot grow (the record is then not taken).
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

    // Opens the file and reads its directory; creates an empty archive only when the file
    // does not exist. False when it cannot be opened or is not an archive; an existing file
    // is never changed. An archive already open is closed first.
    bool open(const char* file_name);
    // Like open, but never creates a file (for tools that only read).
    // Every failure of this class gives, in *why when the caller passes it, a few words on
    // what was wrong.
    bool open_existing(const char* file_name, const char** why = nullptr);
    // Always true; safe on a closed archive.
    bool close();
    bool is_open() const { return file != nullptr; }

    // Index of the first entry with exactly this name, or -1.
    int find(const char* name) const;
    // The entry's unpacked bytes, or null when missing or unreadable. Caller owns it; it
    // holds at least unpacked_size(name) bytes (an LZW entry's, the size its stream announces).
    ByteBuffer read(const char* name);
    // The directory's unpacked size, or -1 when there is no such entry.
    int unpacked_size(const char* name) const;

    // read() by directory index: null for an index out of range or an unreadable entry, with
    // the reason in *why when given.
    ByteBuffer read_entry(int index, const char** why = nullptr);
    // The entry's packed_size data bytes as the file holds them, or null (reason in *why).
    ByteBuffer read_packed(int index, const char** why = nullptr);

    const PakEntryList* directory() const { return entries; }
    const PakHeader& archive_header() const { return header; }
    // Size of the archive file when it was opened.
    uint64_t file_size() const { return size_on_open; }
    // Offset just past the last directory entry that was read.
    uint64_t directory_end() const { return entries_end; }
    // Why the directory stopped before entry_count entries, or null when it did not.
    const char* directory_problem() const { return stop_reason; }

private:
    bool open_stream(FILE* stream, bool created, const char** why);
    bool write_new_header(const char** why);
    bool read_header(const char** why);
    bool read_directory(const char** why);
    bool read_directory_entry(uint64_t offset, uint32_t* entry_size, const char** why);
    ByteBuffer read_stored(const PakEntry& entry, uint64_t data_offset, const char** why);
    ByteBuffer read_lzw(const PakEntry& entry, uint64_t data_offset, const char** why);
    ByteBuffer read_zlib(const PakEntry& entry, uint64_t data_offset, const char** why);
    ByteBuffer read_at(uint64_t data_offset, uint32_t length, const char** why);

    PakEntryList* entries = nullptr;
    FILE* file = nullptr;
    PakHeader header{};
    uint64_t size_on_open = 0;
    uint64_t entries_end = 0;
    const char* stop_reason = nullptr;
};

// Opens the process-wide archive (null name: none) and stores the fallback directory.
// False when the named archive cannot be opened or the directory text is null or longer
// than 1023 characters; then nothing is changed.
bool pak_init(const char* archive_name, const char* fallback_dir);
// Closes the process-wide archive and forgets the fallback directory (exit and tests).
void pak_shutdown();
// Whether pak_init opened the process-wide archive.
bool pak_is_available();
// The process-wide archive.
PakArchive& pak_global_archive();
// The fallback directory that pak_init stored, with its trailing separator ("" before).
const char* pak_fallback_directory();
