/*
 * Checks the archive writer at three levels: the bytes of an archive built in memory, the choice
 * of packing method for one block of data, and files written to disk. The layout test fixes the
 * offsets by hand, while the method tests write a file and read it back through PakArchive, so
 * writer and reader are held to the same format. The date is passed in rather than taken from the
 * clock, which is what makes whole archives comparable byte for byte. Tests that touch the disk
 * work in a TempDir of their own.
 */
#include "pak/pak.h"
#include "tests/support/byte_fixtures.h"
#include "tests/support/test_support.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// The month counts from 0, so 6 is July.
constexpr PakDate PARTY_DATE{2001, 6, 14}; // 14 July 2001

std::vector<uint8_t> repetitive_bytes(size_t length) {
    std::string text;
    while (text.size() < length)
        text += "Tarnholm 2001 Zaridudoduv, the party report. ";
    // The sentence is 45 characters long, so a length of 20000 takes 445 copies, 20025 characters,
    // and loses the last 25 here.
    text.resize(length);
    return bytes_of(text);
}

// Reads a little-endian number: 4E 00 00 00 gives 78. The top byte is widened to uint32_t first
// because a byte of 0x80 or more shifted by 24 does not fit in an int. The caller makes sure that
// at + 3 is inside the vector.
uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

TEST(PakWriter, LaysOutHeaderEntryAndNamesFieldByField) {
    const std::vector<uint8_t> archive =
        pak_build_archive({{"music.tga", "", bytes_of("abc"), PackMethod::Stored}}, PARTY_DATE);
    // Header, entry header, then "music.tga" and the empty second string with a NUL each (9 + 1 +
    // 1 = 11), then the three data bytes. Being fatal, this check also guards the fixed offsets
    // read below.
    ASSERT_EQ(64u + 64u + 11u + 3u, archive.size());
    EXPECT_EQ(0, std::memcmp(archive.data(), "[VESSKO]", 8));
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0x00, 0x01, 0x00}),
              std::vector<uint8_t>(archive.begin() + 8, archive.begin() + 12));
    // The year is little-endian, 0x07D1 = 2001, followed by one byte each for month and day. The
    // same four bytes stand twice in the header and once in the entry.
    const std::vector<uint8_t> date = {0xD1, 0x07, 6, 14};
    EXPECT_EQ(date, std::vector<uint8_t>(archive.begin() + 12, archive.begin() + 16));
    EXPECT_EQ(date, std::vector<uint8_t>(archive.begin() + 16, archive.begin() + 20));
    EXPECT_EQ(1u, u32_at(archive, 20));
    EXPECT_TRUE(
        std::all_of(archive.begin() + 24, archive.begin() + 64, [](uint8_t b) { return b == 0; }));

    // The entry's size counts its own 64-byte header as well as the strings and the packed data:
    // 78 here.
    EXPECT_EQ(64u + 11u + 3u, u32_at(archive, 64)); // entry_size
    EXPECT_EQ(3u, u32_at(archive, 68));             // unpacked_size
    EXPECT_EQ(3u, u32_at(archive, 72));             // packed_size
    EXPECT_EQ(PAK_FLAG_STORED, u32_at(archive, 76));
    EXPECT_EQ(date, std::vector<uint8_t>(archive.begin() + 80, archive.begin() + 84));
    EXPECT_TRUE(
        std::all_of(archive.begin() + 84, archive.begin() + 128, [](uint8_t b) { return b == 0; }));
    // memcmp with a length of 9 + 2 + 3 = 14, since a string comparison would stop at the first
    // NUL.
    EXPECT_EQ(0, std::memcmp(archive.data() + 128, "music.tga\0\0abc", 14));
}

TEST(PakWriter, SameInputAndDateGiveTheSameBytes) {
    const std::vector<PakSourceEntry> entries = {
        {"a.txt", "", repetitive_bytes(20000), PackMethod::Lzw},
        {"b.bin", "note", random_bytes(5000, 3), PackMethod::Zlib},
        {"c.bin", "", random_bytes(100, 4), PackMethod::Best}};
    const std::vector<uint8_t> first = pak_build_archive(entries, PARTY_DATE);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, pak_build_archive(entries, PARTY_DATE));
    // One day's difference must show, as the date is part of the bytes.
    EXPECT_NE(first, pak_build_archive(entries, PakDate{2001, 6, 15}));
}

struct MethodCase {
    PackMethod method;
    uint32_t flags; // 0: any method, the smallest
};

class PakWriterMethod : public testing::TestWithParam<MethodCase> {};

TEST_P(PakWriterMethod, EveryEntryReadsBackThroughTheReader) {
    // Empty, tiny, repetitive, random and all-zero data. A fixed method must be kept even where it
    // cannot make the data smaller, as the flags check below demands.
    const std::vector<std::vector<uint8_t>> contents = {{},
                                                        bytes_of("x"),
                                                        repetitive_bytes(70000),
                                                        random_bytes(30000, 5),
                                                        std::vector<uint8_t>(5000, 0)};
    std::vector<PakSourceEntry> entries;
    for (size_t i = 0; i < contents.size(); ++i)
        entries.push_back({"entry" + std::to_string(i), "", contents[i], GetParam().method});
    // Declared before the archive, so the folder is removed only after the archive object is gone.
    TempDir dir;
    const std::string path = dir.file("data.vsk");
    std::string error;
    ASSERT_TRUE(pak_write_archive(path.c_str(), entries, PARTY_DATE, &error)) << error;

    PakArchive archive;
    ASSERT_TRUE(archive.open_existing(path.c_str()));
    ASSERT_EQ(static_cast<int>(contents.size()), archive.directory()->size());
    for (size_t i = 0; i < contents.size(); ++i) {
        const std::string name = "entry" + std::to_string(i);
        const PakEntry& entry = *archive.directory()->at(static_cast<int>(i));
        // Best chooses for each entry by itself, so no single flag value can be expected there.
        if (GetParam().flags != 0) {
            EXPECT_EQ(GetParam().flags, entry.flags) << name;
        }
        // This size has to match before the buffer is compared, because the comparison takes its
        // length from contents. The empty entry must still give a buffer that tests true.
        ASSERT_EQ(static_cast<int>(contents[i].size()), archive.unpacked_size(name.c_str()));
        ByteBuffer bytes = archive.read(name.c_str());
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(contents[i], std::vector<uint8_t>(bytes.get(), bytes.get() + contents[i].size()))
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, PakWriterMethod,
                         testing::Values(MethodCase{PackMethod::Stored, PAK_FLAG_STORED},
                                         MethodCase{PackMethod::Lzw, PAK_FLAG_LZW},
                                         MethodCase{PackMethod::Zlib, PAK_FLAG_ZLIB},
                                         MethodCase{PackMethod::Best, 0}));

TEST(PakWriter, BestKeepsTheSmallestOfTheThree) {
    for (const std::vector<uint8_t>& bytes :
         {random_bytes(4000, 9), repetitive_bytes(50000), std::vector<uint8_t>()}) {
        const PakPackedData best = pak_pack_data(bytes, PackMethod::Best);
        size_t smallest = SIZE_MAX;
        uint32_t smallest_flags = 0;
        for (PackMethod m : {PackMethod::Stored, PackMethod::Lzw, PackMethod::Zlib}) {
            const PakPackedData d = pak_pack_data(bytes, m);
            // Strictly smaller, so on a tie the earlier method in the list stays: Stored before
            // Lzw before Zlib. Best has to settle ties in the same order to pass the flags check.
            if (d.bytes.size() < smallest) {
                smallest = d.bytes.size();
                smallest_flags = d.flags;
            }
        }
        EXPECT_EQ(smallest, best.bytes.size());
        EXPECT_EQ(smallest_flags, best.flags);
    }
    // Random bytes do not compress, so storing them as they are has to win.
    EXPECT_EQ(PAK_FLAG_STORED, pak_pack_data(random_bytes(4000, 9), PackMethod::Best).flags);
}

TEST(PakWriter, RefusesEntriesTheFormatCannotHold) {
    // An empty name, a NUL inside the name, and a NUL inside the second string. Both strings end
    // at a NUL in the archive, so an inner one would cut them short. The explicit length 3 keeps
    // the NUL; without it std::string would stop at "a", a valid name.
    const std::vector<std::vector<PakSourceEntry>> bad = {
        {{"", "", {}, PackMethod::Stored}},
        {{std::string("a\0b", 3), "", {}, PackMethod::Stored}},
        {{"a", std::string("x\0y", 3), {}, PackMethod::Stored}}};
    for (const auto& entries : bad) {
        // Fresh for each case, so a message from the one before cannot satisfy the check.
        std::string error;
        EXPECT_TRUE(pak_build_archive(entries, PARTY_DATE, &error).empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(PakWriter, ReplacesAnExistingFileWholeAndLeavesNothingElse) {
    TempDir dir;
    const std::string path = dir.file("out.vsk");
    // Far longer than the new archive of 64 + 64 + 3 + 1 = 132 bytes, so any leftover tail of the
    // old file would show in the comparison.
    write_file(path, std::string(100000, 'z'));
    std::string error;
    ASSERT_TRUE(pak_write_archive(path.c_str(), {{"a", "", bytes_of("A"), PackMethod::Stored}},
                                  PARTY_DATE, &error))
        << error;
    EXPECT_EQ(pak_build_archive({{"a", "", bytes_of("A"), PackMethod::Stored}}, PARTY_DATE),
              read_file(path));
    // Counts whatever is in the folder, so a temporary file left beside the target would make it
    // 2.
    int files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(1, files);
}

TEST(PakWriter, ReportsAFolderThatDoesNotExist) {
    TempDir dir;
    const std::string path = dir.file("missing/out.vsk");
    std::string error;
    EXPECT_FALSE(
        pak_write_archive(path.c_str(), {{"a", "", {}, PackMethod::Stored}}, PARTY_DATE, &error));
    // The entry itself is valid, so the failure comes from the path, and the message must contain
    // that path as it was passed.
    EXPECT_NE(std::string::npos, error.find(path));
}

} // namespace
