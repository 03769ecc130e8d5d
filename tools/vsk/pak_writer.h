// Writing Vessko archives: entries stored, LZW-packed or zlib-packed, for the archive tool
// and the sample-report generator. The viewer itself never writes an archive.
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

// The archive bytes for these entries, in this order, every date set to date.
std::vector<uint8_t> pak_build_archive(const std::vector<PakSourceEntry>& entries, PakDate date);
// Writes pak_build_archive's bytes to path; false (with a reason in *error) on failure.
bool pak_write_archive(const char* path, const std::vector<PakSourceEntry>& entries, PakDate date,
                       std::string* error);

// An LZW stream ("ZELT" head and codes) that the viewer's decoder turns back into bytes.
std::vector<uint8_t> lzw_pack(const uint8_t* bytes, size_t length);
