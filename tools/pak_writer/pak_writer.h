// Writing Vessko archives: entries stored, LZW-packed or zlib-packed, for the archive tool
// vsk, the report tool tarnholm-make and the tests' fixtures. The viewer itself never writes
// an archive.
#pragma once

#include "pak/pak.h"

#include <cstdint>
#include <string>
#include <vector>

enum class PackMethod { Stored, Lzw, Zlib, Best };

struct PakSourceEntry {
    std::string name;
    std::string extra;
    std::vector<uint8_t> bytes; // the unpacked bytes
    PackMethod method;
};

// One entry's data as the archive holds it: its flags and packed bytes. Best keeps the
// smallest of the three methods (stored, then LZW, then zlib on a tie).
struct PakPackedData {
    uint32_t flags;
    std::vector<uint8_t> bytes;
};
PakPackedData pak_pack_data(const std::vector<uint8_t>& bytes, PackMethod method);

// The archive bytes for these entries, in this order, every date set to date. Empty (with a
// reason in *error when given) when an entry cannot be stored: an empty name, a NUL inside a
// text, more than 2^31 - 1 bytes, or an archive past 4 GiB.
std::vector<uint8_t> pak_build_archive(const std::vector<PakSourceEntry>& entries, PakDate date,
                                       std::string* error = nullptr);
// Writes pak_build_archive's bytes to path as FileWrite::Replace does (file_bytes.h): whole or
// not at all, through a link to the file it names, keeping that file's mode, on the disk
// before the rename. False with "PATH: what failed (why)" in *error on failure.
bool pak_write_archive(const char* path, const std::vector<PakSourceEntry>& entries, PakDate date,
                       std::string* error);
// Whether pak_write_archive could write path now, checked before the work of making the
// entries: false with its message in *error for a folder, a device, a link that goes round or
// a folder where no file can be made.
bool pak_can_write_archive(const char* path, std::string* error);

// The date of an archive written now: SOURCE_DATE_EPOCH's when it is set (reproducible
// builds), else today's, in UTC. False (reason in *error) when SOURCE_DATE_EPOCH is not a
// count of seconds.
bool pak_build_date(PakDate* date, std::string* error);

// An LZW stream ("ZELT" head and codes) that the viewer's decoder turns back into bytes.
// Inputs over 4 GiB - 1 do not fit the head; they give an empty vector.
std::vector<uint8_t> lzw_pack(const uint8_t* bytes, size_t length);
