/*
 * Turns a list of named byte blocks into one archive in memory, and can then put that archive on
 * disk. The building starts from a fixed header, then checks, packs and appends the entries one
 * after another to a single growing vector. The first failure abandons the whole archive and gives
 * an empty vector, which the writing step takes as its sign to stop. Reasons travel through an
 * optional string pointer, so a caller may pass null. The date is an argument of the build, so a
 * caller gets it beforehand.
 */
#include "tools/pak_writer/pak_writer.h"

#include "pak/byte_order.h"
#include "tools/file_bytes/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <zlib.h>

static std::vector<uint8_t> pak_zlib_pack(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst-case size, so compress2 has room even for data that grows.
    // length goes in as the capacity and comes out as the bytes written, hence the resize
    // afterwards.
    uLongf length = compressBound(bytes.size());
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, bytes.data(), bytes.size(), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

PakPackedData pak_pack_data(const std::vector<uint8_t>& bytes, PackMethod method) {
    switch (method) {
    case PackMethod::Stored:
        return {PAK_FLAG_STORED, bytes};
    case PackMethod::Lzw:
        return {PAK_FLAG_LZW, lzw_pack(bytes.data(), bytes.size())};
    case PackMethod::Zlib:
        return {PAK_FLAG_ZLIB, pak_zlib_pack(bytes)};
    case PackMethod::Best:
        break;
    }
    PakPackedData best = pak_pack_data(bytes, PackMethod::Stored);
    for (PackMethod other : {PackMethod::Lzw, PackMethod::Zlib}) {
        PakPackedData candidate = pak_pack_data(bytes, other);
        // An empty candidate is a failed packing, not a tiny result, so Best falls back to what it
        // has. With 100 bytes stored, 80 from LZW and 80 from zlib, the strict comparison keeps
        // LZW.
        if (!candidate.bytes.empty() && candidate.bytes.size() < best.bytes.size())
            best = std::move(candidate);
    }
    return best;
}

// Returns false so that a caller can record its reason and fail in one statement.
static bool pak_fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

static bool pak_check_source(const PakSourceEntry& entry, std::string* error) {
    if (entry.name.empty())
        return pak_fail(error, "an entry has an empty name");
    // Both texts are stored with a closing NUL, so one inside would end the text early for a
    // reader.
    if (entry.name.find('\0') != std::string::npos || entry.extra.find('\0') != std::string::npos)
        return pak_fail(error, "entry '" + entry.name + "' has a NUL inside its texts");
    // Readers hand lengths out as signed 32-bit counts.
    if (entry.bytes.size() > 0x7fffffffu)
        return pak_fail(error, "entry '" + entry.name + "' is larger than 2 GiB - 1");
    return true;
}

// Appends one entry (header, names block, data) to archive; false when it would reach past
// the 32-bit offsets of the directory.
static bool pak_append_entry(std::vector<uint8_t>* archive, const PakSourceEntry& entry,
                             PakDate date, std::string* error) {
    const PakPackedData data = pak_pack_data(entry.bytes, entry.method);
    // Stored data may be empty, because an empty entry is valid; from a packer, no bytes means
    // failure.
    if (data.flags != PAK_FLAG_STORED && data.bytes.empty())
        return pak_fail(error, "entry '" + entry.name + "' could not be packed");
    // Each text counts its closing NUL: the name "a.tga" with an empty extra takes 5 + 1 + 0 + 1 =
    // 7 bytes.
    const uint64_t names_length = entry.name.size() + 1 + entry.extra.size() + 1;
    const uint64_t entry_size = PAK_ENTRY_HEADER_SIZE + names_length + data.bytes.size();
    // Summed in 64 bits and tested before anything is appended, so the sum cannot wrap and the
    // casts to 32 bits below lose nothing.
    if (archive->size() + entry_size > UINT32_MAX)
        return pak_fail(error, "the archive would be larger than 4 GiB");

    PakEntryHeader header{};
    header.entry_size = static_cast<uint32_t>(entry_size);
    header.unpacked_size = static_cast<uint32_t>(entry.bytes.size());
    header.packed_size = static_cast<uint32_t>(data.bytes.size());
    header.flags = data.flags;
    header.date = date;
    uint8_t header_bytes[PAK_ENTRY_HEADER_SIZE];
    pak_entry_header_encode(header, header_bytes);

    // The order and the two NULs must match names_length and entry_size above, which are already
    // in the encoded header.
    archive->insert(archive->end(), header_bytes, header_bytes + sizeof header_bytes);
    archive->insert(archive->end(), entry.name.begin(), entry.name.end());
    archive->push_back(0);
    archive->insert(archive->end(), entry.extra.begin(), entry.extra.end());
    archive->push_back(0);
    archive->insert(archive->end(), data.bytes.begin(), data.bytes.end());
    return true;
}

std::vector<uint8_t> pak_build_archive(const std::vector<PakSourceEntry>& entries, PakDate date,
                                       std::string* error) {
    if (entries.size() > 0x7fffffffu) {
        pak_fail(error, "too many entries");
        return {};
    }
    PakHeader header = pak_header_new(date);
    header.entry_count = static_cast<int32_t>(entries.size());
    // With no entries the result is still this header, so an empty vector is left to mean failure.
    std::vector<uint8_t> archive(PAK_HEADER_SIZE);
    pak_header_encode(header, archive.data());
    for (const PakSourceEntry& entry : entries) {
        if (!pak_check_source(entry, error) || !pak_append_entry(&archive, entry, date, error))
            return {};
    }
    return archive;
}

bool pak_write_archive(const char* path, const std::vector<PakSourceEntry>& entries, PakDate date,
                       std::string* error) {
    std::vector<uint8_t> archive = pak_build_archive(entries, date, error);
    if (archive.empty())
        return false;
    // Replaced in one step, so a failure never leaves a half-written archive behind.
    std::string why;
    if (!file_write_bytes(path, archive.data(), archive.size(), FileWrite::Replace, &why))
        return pak_fail(error, std::string(path) + ": " + why);
    return true;
}

bool pak_can_write_archive(const char* path, std::string* error) {
    std::string why;
    if (!file_can_replace(path, &why))
        return pak_fail(error, std::string(path) + ": " + why);
    return true;
}

bool pak_build_date(PakDate* date, std::string* error) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch) {
        *date = pak_date_from_time(std::time(nullptr));
        return true;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older value would
    // look like a failure.
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // "86400" is taken; "86400s" stops at the "s" and is refused, as are an empty value, a
    // negative count and one too large for long long.
    if (epoch[0] == '\0' || *end != '\0' || errno != 0 || seconds < 0)
        return pak_fail(error, std::string("SOURCE_DATE_EPOCH is not a number of seconds: '") +
                                   epoch + "'");
    *date = pak_date_from_time(seconds);
    return true;
}
