/*
 * Tests the archive reader by writing small archives to a temporary file, opening them and
 * comparing what lookups and reads return. put_u32, header_bytes and append_entry lay out the
 * bytes by hand, archive_bytes joins them, and the fixture's open_bytes writes and opens the
 * result. Damaged archives start from the same builders, with single fields overridden or the tail
 * cut off. Tests of the process-wide archive go through pak_init, and the fixture shuts that
 * archive down after each test so that no state carries over to the next.
 */
#include "pak/pak.h"
#include "platform/file_io.h"
#include "tests/support/byte_fixtures.h"
#include "tests/support/test_support.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// ---- archives made byte by byte, so the fixtures do not lean on the code under test ----

void put_u32(std::vector<uint8_t>* out, uint32_t v) {
    // Lowest byte first, whatever the host's byte order: 0x10000 is written as 00 00 01 00.
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds the 64-byte file header. The count is signed so that tests can write negative values, and
// magic must point to at least 8 characters because exactly 8 are copied, without a terminator.
std::vector<uint8_t> header_bytes(int32_t entry_count, const char* magic = "[VESSKO]",
                                  uint32_t version = 0x10000) {
    std::vector<uint8_t> out(magic, magic + 8);
    put_u32(&out, version);
    // The low 16 bits hold the year (0x07D1 is 2001), the next byte the month counted from 0, and
    // the top byte the day.
    put_u32(&out, 0x0100'07D1); // 2001, January 1st
    put_u32(&out, 0x0100'07D1);
    put_u32(&out, static_cast<uint32_t>(entry_count));
    // Six fields take 8 + 4 * 4 = 24 bytes; the other 40 stay zero.
    out.resize(64, 0);
    return out;
}

// Describes one entry as a test wants it written, including sizes that contradict the data. The
// constructor lets tests leave out trailing arguments in a braced list and get a well-formed
// stored entry.
struct RawEntry {
    RawEntry(std::string name_, std::string extra_, std::vector<uint8_t> data_,
             uint32_t flags_ = PAK_FLAG_STORED, int64_t unpacked_size_ = -1,
             int64_t entry_size_ = -1, std::string names_block_ = "")
        : name(std::move(name_)), extra(std::move(extra_)), data(std::move(data_)), flags(flags_),
          unpacked_size(unpacked_size_), entry_size(entry_size_),
          names_block(std::move(names_block_)) {}

    std::string name;
    std::string extra;
    std::vector<uint8_t> data;
    uint32_t flags;
    // 64 bits wide so that -1 can mean "not set" while the full unsigned 32-bit range, up to
    // 0xffffffff, can still be written.
    int64_t unpacked_size;   // -1: the data's size
    // Zero is a real override here, used to test an entry that claims no length.
    int64_t entry_size;      // -1: what the layout gives
    std::string names_block; // when set, replaces name NUL extra NUL
};

// Writes a 64-byte entry header, the names block and the data. An overridden entry_size changes
// only the number in the header: no padding is added, so the next entry still follows directly
// after the data.
void append_entry(std::vector<uint8_t>* out, const RawEntry& e) {
    const std::string names =
        e.names_block.empty() ? e.name + '\0' + e.extra + '\0' : e.names_block;
    // For "music.tga" with 4 data bytes this is 64 + (9 + 1 + 0 + 1) + 4 = 79.
    const uint32_t layout_size = static_cast<uint32_t>(64 + names.size() + e.data.size());
    put_u32(out, e.entry_size >= 0 ? static_cast<uint32_t>(e.entry_size) : layout_size);
    put_u32(out, e.unpacked_size >= 0 ? static_cast<uint32_t>(e.unpacked_size)
                                      : static_cast<uint32_t>(e.data.size()));
    // The packed size always tells the true length of the data; only the entry size and the
    // unpacked size can be made to lie.
    put_u32(out, static_cast<uint32_t>(e.data.size()));
    put_u32(out, e.flags);
    put_u32(out, 0x0100'07D1);
    // The five fields above take 20 bytes, so 44 more complete the 64-byte entry header.
    out->resize(out->size() + 44, 0);
    out->insert(out->end(), names.begin(), names.end());
    out->insert(out->end(), e.data.begin(), e.data.end());
}

// Passing a count makes the header disagree with the entries that follow; without one it matches
// them.
std::vector<uint8_t> archive_bytes(const std::vector<RawEntry>& entries,
                                   std::optional<int32_t> count = std::nullopt) {
    std::vector<uint8_t> out = header_bytes(count.value_or(static_cast<int32_t>(entries.size())));
    for (const RawEntry& e : entries)
        append_entry(&out, e);
    return out;
}

std::vector<uint8_t> lzw_bytes(const std::string& text) {
    return lzw_pack(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Takes the length from the directory, since the buffer carries none. A failed read becomes
// "<null>", so a comparison reports a mismatch instead of dereferencing null.
std::string read_as_text(PakArchive& archive, const char* name) {
    ByteBuffer bytes = archive.read(name);
    if (!bytes)
        return "<null>";
    return std::string(reinterpret_cast<const char*>(bytes.get()),
                       static_cast<size_t>(archive.unpacked_size(name)));
}

class PakArchiveTest : public testing::Test {
protected:
    // A test that stops at a failed ASSERT still gets here, so the process-wide archive is closed
    // either way.
    void TearDown() override { pak_shutdown(); }

    // Writes the bytes as dir/name and opens them.
    bool open_bytes(const std::vector<uint8_t>& bytes) {
        // Replaces the content left by an earlier call, so one test can open several variants in
        // turn.
        write_file(path, bytes);
        return archive.open(path.c_str());
    }

    // Must be declared before path, whose initializer calls dir.file. Members are destroyed in
    // reverse order, so archive goes before the folder that holds its file.
    TempDir dir;
    std::string path = dir.file("data.vsk");
    PakArchive archive;
};

// ---- opening ----

TEST_F(PakArchiveTest, MissingFileBecomesAnEmptyArchiveDatedTodayInUtc) {
    // The clock is read on both sides of the call because midnight UTC may pass in between; the
    // file may then carry either day.
    const time_t before = std::time(nullptr);
    ASSERT_TRUE(pak_init(path.c_str(), "data/"));
    const time_t after = std::time(nullptr);
    EXPECT_TRUE(pak_is_available());
    EXPECT_STREQ("data/", pak_fallback_directory());
    EXPECT_EQ(-1, pak_global_archive().find("1.jpg"));
    EXPECT_FALSE(pak_global_archive().read("1.jpg"));

    const std::vector<uint8_t> file = read_file(path);
    ASSERT_EQ(64u, file.size());
    EXPECT_EQ(0, std::memcmp(file.data(), "[VESSKO]", 8));
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0x00, 0x01, 0x00}),
              std::vector<uint8_t>(file.begin() + 8, file.begin() + 12));
    std::vector<std::vector<uint8_t>> todays;
    for (time_t t : {before, after}) {
        // Copied at once, because gmtime returns a pointer to storage that its next call may
        // overwrite.
        const tm utc = *std::gmtime(&t);
        const int year = utc.tm_year + 1900;
        todays.push_back({static_cast<uint8_t>(year), static_cast<uint8_t>(year >> 8),
                          static_cast<uint8_t>(utc.tm_mon), static_cast<uint8_t>(utc.tm_mday)});
    }
    const std::vector<uint8_t> date1(file.begin() + 12, file.begin() + 16);
    const std::vector<uint8_t> date2(file.begin() + 16, file.begin() + 20);
    EXPECT_TRUE(date1 == todays[0] || date1 == todays[1]);
    EXPECT_EQ(date1, date2);
    // Bytes 20 to 23 are the entry count, zero here, and the remaining 40 are the unused part of
    // the header.
    EXPECT_EQ(std::vector<uint8_t>(44, 0), std::vector<uint8_t>(file.begin() + 20, file.end()));

    // The next run opens it as an empty archive.
    pak_shutdown();
    ASSERT_TRUE(archive.open(path.c_str()));
    EXPECT_EQ(0, archive.directory()->size());
    // Opening an existing archive must not write to it; a rewritten date, for instance, would show
    // up here.
    EXPECT_EQ(file, read_file(path));
}

TEST_F(PakArchiveTest, ShortFileFailsAndKeepsItsContent) {
    const std::vector<uint8_t> full = header_bytes(0);
    // Length 0 shows that an empty file is not treated like a missing one and filled with a new
    // header; 63 is one byte short of a header.
    for (size_t length : {size_t{0}, size_t{1}, size_t{8}, size_t{63}}) {
        const std::vector<uint8_t> content(full.begin(), full.begin() + length);
        write_file(path, content);
        EXPECT_FALSE(pak_init(path.c_str(), "data/")) << length;
        EXPECT_FALSE(pak_is_available());
        // The fallback directory given to a failed init is not kept.
        EXPECT_STREQ("", pak_fallback_directory());
        EXPECT_EQ(content, read_file(path)) << length;
    }
}

TEST_F(PakArchiveTest, WrongMagicOrVersionFails) {
    struct Case {
        const char* magic;
        uint32_t version;
    };
    // The near misses show that the comparison is complete: "[VESSKO}" differs only in its eighth
    // byte, and 0x80010000 only in the highest bit of the version.
    for (const Case& c :
         {Case{"[vessko]", 0x10000}, Case{"[VESSKO}", 0x10000}, Case{"[VESSKO]", 0x10001},
          Case{"[VESSKO]", 0x0}, Case{"[VESSKO]", 0x100}, Case{"[VESSKO]", 0x80010000}}) {
        const std::vector<uint8_t> bytes = header_bytes(0, c.magic, c.version);
        EXPECT_FALSE(open_bytes(bytes)) << c.magic << " " << c.version;
        EXPECT_FALSE(archive.is_open());
        EXPECT_EQ(bytes, read_file(path));
    }
}

TEST_F(PakArchiveTest, EntryCountOfZeroOrBelowGivesAnEmptyDirectory) {
    for (int32_t count : {0, -1, INT32_MIN}) {
        // The entry is really in the file, so only the count keeps it out of the directory.
        ASSERT_TRUE(open_bytes(archive_bytes({{"a.tga", "", bytes_of("A")}}, count)));
        EXPECT_EQ(0, archive.directory()->size());
        EXPECT_EQ(-1, archive.find("a.tga"));
    }
    EXPECT_TRUE(open_bytes(header_bytes(INT32_MIN)));
}

// A folder nobody may enter, with the archive inside it.
struct BarredCase {
    std::string path;
};

// Has the plain function signature that run_barred takes and reports through its return value: 0
// for success, 1 when opening fails, 2 when the read is null or wrong. Negative values are left
// for a check that could not be run.
int open_succeeds_and_reads(void* context) {
    PakArchive archive;
    if (!archive.open(static_cast<BarredCase*>(context)->path.c_str()))
        return 1;
    ByteBuffer bytes = archive.read("a.txt");
    return bytes && std::memcmp(bytes.get(), "hello", 5) == 0 ? 0 : 2;
}

// Here 0 means that opening was refused as expected, so callers can test for 0 with both checks.
int open_fails(void* context) {
    PakArchive archive;
    return archive.open(static_cast<BarredCase*>(context)->path.c_str()) ? 1 : 0;
}

// Archives the user may only read, or not read at all, or not create (see Barred).
class PakArchiveBarred : public PakArchiveTest {
protected:
    // Runs the check where the bars hold; skips when that cannot be done here.
    int run(int (*check)(void*)) {
        chmod(dir.path().c_str(), 0755); // the unprivileged user may enter, but not create
        BarredCase c{path};
        const int status = run_barred(check, &c);
        if (status < 0)
            skipped = true;
        return status;
    }
    // Kept as a flag because GTEST_SKIP returns only from the function it stands in; inside run it
    // would not end the test.
    bool skipped = false;
};

TEST_F(PakArchiveBarred, ReadOnlyFileOpensAndReads) {
    const std::vector<uint8_t> bytes = archive_bytes({{"a.txt", "", bytes_of("hello")}});
    write_file(path, bytes);
    const ReadOnlyFile read_only(path);
    const int status = run(open_succeeds_and_reads);
    if (skipped)
        GTEST_SKIP() << "cannot run unprivileged here";
    EXPECT_EQ(0, status);
    EXPECT_EQ(bytes, read_file(path));
}

TEST_F(PakArchiveBarred, UnreadableFileFailsAndKeepsItsContent) {
    const std::vector<uint8_t> bytes = archive_bytes({{"a.txt", "", bytes_of("hello")}});
    write_file(path, bytes);
    int status = 0;
    {
        // Mode 0222 leaves no read permission. The guard gets its own scope so that it has ended
        // before read_file needs the content below.
        const Barred write_only(path, 0222);
        status = run(open_fails);
    }
    if (skipped)
        GTEST_SKIP() << "cannot run unprivileged here";
    EXPECT_EQ(0, status);
    EXPECT_EQ(bytes, read_file(path));
}

// Nothing is written at path first, so opening would have to create the file, which the folder's
// 0755 mode denies to the unprivileged user.
TEST_F(PakArchiveBarred, FolderWhereTheArchiveCannotBeCreatedFails) {
    const int status = run(open_fails);
    if (skipped)
        GTEST_SKIP() << "cannot run unprivileged here";
    EXPECT_EQ(0, status);
    EXPECT_FALSE(file_exists(path));
}

TEST_F(PakArchiveTest, AFolderInPlaceOfTheFileFails) {
    ASSERT_TRUE(std::filesystem::create_directory(path));
    EXPECT_FALSE(archive.open(path.c_str()));
}

// The second open comes without a close in between, and entries of the first archive must not
// remain findable.
TEST_F(PakArchiveTest, OpeningAgainReplacesTheDirectory) {
    const std::string other = dir.file("other.vsk");
    write_file(other, archive_bytes({{"b", "", bytes_of("B")}}));
    ASSERT_TRUE(open_bytes(archive_bytes({{"a", "", bytes_of("A")}})));
    ASSERT_TRUE(archive.open(other.c_str()));
    EXPECT_EQ(-1, archive.find("a"));
    EXPECT_EQ("B", read_as_text(archive, "b"));
}

// ---- lookups and reads ----

TEST_F(PakArchiveTest, LookupsAreExactAndCaseSensitive) {
    ASSERT_TRUE(open_bytes(archive_bytes({{"credits.tga", "", bytes_of("C")}})));
    EXPECT_EQ(0, archive.find("credits.tga"));
    for (const char* miss : {"CREDITS.TGA", "Credits.tga", "credits", "credits.tga ", "",
                             "redits.tga", "credits.tgaa"})
        EXPECT_EQ(-1, archive.find(miss)) << miss;
    EXPECT_EQ(-1, archive.unpacked_size("credits"));
    EXPECT_FALSE(archive.read("credits"));
}

// The two texts differ in length, 5 against 7, so the size alone tells which entry was taken.
TEST_F(PakArchiveTest, OfTwoEntriesWithOneNameTheFirstWins) {
    ASSERT_TRUE(
        open_bytes(archive_bytes({{"x", "", bytes_of("first")}, {"x", "", bytes_of("second!")}})));
    EXPECT_EQ(2, archive.directory()->size());
    EXPECT_EQ(0, archive.find("x"));
    EXPECT_EQ(5, archive.unpacked_size("x"));
    EXPECT_EQ("first", read_as_text(archive, "x"));
}

// The flags are bits tested in a fixed order: 2 (stored), then 1 (LZW), then 4 (zlib). So 3 and 6
// read as stored although another method's bit is set, and 5 reads as LZW rather than zlib.
// Neither 0 nor 8 has one of these bits, so such entries cannot be read, yet their size is still
// reported.
TEST_F(PakArchiveTest, FlagsPickTheMethodInTheReadersOrder) {
    const std::string text = "The party hall at night, the party hall at noon.";
    std::vector<uint8_t> zlib;
    {
        const PakPackedData packed = pak_pack_data(bytes_of(text), PackMethod::Zlib);
        zlib = packed.bytes;
    }
    ASSERT_TRUE(open_bytes(archive_bytes({
        {"stored3", "", bytes_of(text), 3},
        {"stored6", "", bytes_of(text), 6},
        {"lzw5", "", lzw_bytes(text), 5, static_cast<int64_t>(text.size())},
        {"zlib4", "", zlib, 4, static_cast<int64_t>(text.size())},
        {"none0", "", bytes_of(text), 0},
        {"none8", "", bytes_of(text), 8},
    })));
    for (const char* name : {"stored3", "stored6", "lzw5", "zlib4"})
        EXPECT_EQ(text, read_as_text(archive, name)) << name;
    for (const char* name : {"none0", "none8"}) {
        EXPECT_FALSE(archive.read(name)) << name;
        EXPECT_EQ(static_cast<int>(text.size()), archive.unpacked_size(name)) << name;
    }
    EXPECT_STREQ("stored", pak_method_name(3));
    EXPECT_STREQ("lzw", pak_method_name(5));
    EXPECT_STREQ("unreadable", pak_method_name(8));
}

TEST_F(PakArchiveTest, DataFollowsTheTwoTexts) {
    ASSERT_TRUE(open_bytes(archive_bytes(
        {{"music.tga", "", bytes_of("TGA!")}, {"page01.tga", "note", bytes_of("page")}})));
    const PakEntry* music = archive.directory()->at(0);
    ASSERT_NE(nullptr, music);
    EXPECT_EQ(64u, music->offset);
    // The first entry begins at 64; its data lies 64 header bytes plus "music.tga" and two NULs,
    // 75 in total, further on.
    EXPECT_EQ(0, std::memcmp(read_file(path).data() + 64 + 75, "TGA!", 4));
    EXPECT_EQ("TGA!", read_as_text(archive, "music.tga"));
    const PakEntry* page = archive.directory()->at(1);
    ASSERT_NE(nullptr, page);
    // PakEntry::offset is where the entry's header begins, not its data: 64 + 75 + 4 = 143 for the
    // second entry.
    EXPECT_EQ(64u + 75u + 4u, page->offset);
    EXPECT_STREQ("note", page->extra);
    EXPECT_EQ("page", read_as_text(archive, "page01.tga"));
    EXPECT_EQ(nullptr, archive.directory()->at(2));
    EXPECT_EQ(nullptr, archive.directory()->at(-1));
}

// Bytes after the second text belong to no one; the data still starts right after it.
TEST_F(PakArchiveTest, SpareBytesInTheNamesBlockAreSkippedOverByTheTexts) {
    RawEntry e{"a", "", bytes_of("xyz")};
    // The explicit length keeps the embedded NULs. The data is taken to start after the second
    // NUL, 3 bytes into the block, so a 3-byte read returns "pad" and never reaches "xyz".
    e.names_block = std::string("a\0\0pad", 6);
    ASSERT_TRUE(open_bytes(archive_bytes({e})));
    EXPECT_EQ("pad", read_as_text(archive, "a"));
}

TEST_F(PakArchiveTest, ManyEntriesKeepTheirOrder) {
    std::vector<RawEntry> entries;
    for (int i = 0; i < 100; ++i)
        entries.push_back({"e" + std::to_string(i), "", bytes_of(std::to_string(i * i))});
    ASSERT_TRUE(open_bytes(archive_bytes(entries)));
    ASSERT_EQ(100, archive.directory()->size());
    // Steps of 33 visit 0, 33, 66 and 99, which covers both ends of the directory.
    for (int i = 0; i < 100; i += 33)
        EXPECT_EQ(std::to_string(i * i), read_as_text(archive, ("e" + std::to_string(i)).c_str()));
}

// ---- entries that cannot be read in full ----

TEST_F(PakArchiveTest, DataShortenedAfterOpeningMakesTheEntryUnreadable) {
    const std::string text(5000, 'q');
    ASSERT_TRUE(open_bytes(archive_bytes(
        {{"a", "", bytes_of(text)}, {"b", "", lzw_bytes(text), PAK_FLAG_LZW, 5000}})));
    // Keeps the file header, the header and 3 name bytes of "a", and 4000 of its 5000 data bytes.
    // Entry "b" began at 5131, beyond the new end at 4131. Both are still in the directory read at
    // opening, so the failure has to come from the read itself.
    std::filesystem::resize_file(path, 64 + 64 + 3 + 4000);
    EXPECT_FALSE(archive.read("a"));
    EXPECT_FALSE(archive.read("b"));
}

// The name becomes part of the test's name, so it must be unique in the list and use only letters,
// digits and underscores.
struct UnreadableCase {
    const char* name;
    RawEntry entry;
};

class PakArchiveUnreadable : public PakArchiveTest,
                             public testing::WithParamInterface<UnreadableCase> {};

// Puts a good entry behind the bad one: a failed read must not disturb the directory or later
// reads from the same archive.
TEST_P(PakArchiveUnreadable, ReadGivesNull) {
    RawEntry entry = GetParam().entry;
    entry.name = "x";
    ASSERT_TRUE(open_bytes(archive_bytes({entry, {"after", "", bytes_of("ok")}})));
    EXPECT_FALSE(archive.read("x"));
    EXPECT_EQ("ok", read_as_text(archive, "after"));
}

std::vector<uint8_t> zlib_bytes(const std::string& text) {
    return pak_pack_data(bytes_of(text), PackMethod::Zlib).bytes;
}

// In each case the last number is the unpacked size the directory claims. "abc" deflates to 11
// bytes and deflate expands at most 1032 to 1, so 11 * 1032 + 1 = 11353 is the first impossible
// size. The stored case claims 1000 bytes where only 76 remain in the file after the data's start.
// 0x80000000 is one more than a signed 32-bit length can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, PakArchiveUnreadable,
    testing::Values(
        // The loader takes the directory's size as the length: a smaller buffer would be
        // read past its end.
        UnreadableCase{"lzw_announces_less", {"", "", lzw_bytes("abc"), PAK_FLAG_LZW, 4}},
        UnreadableCase{"zlib_inflates_to_less", {"", "", zlib_bytes("abc"), PAK_FLAG_ZLIB, 4}},
        UnreadableCase{"zlib_inflates_to_more", {"", "", zlib_bytes("abcd"), PAK_FLAG_ZLIB, 3}},
        UnreadableCase{"zlib_garbage", {"", "", bytes_of("not zlib at all"), PAK_FLAG_ZLIB, 3}},
        UnreadableCase{"lzw_without_magic", {"", "", bytes_of("ZELt\1\0\0\0\0"), PAK_FLAG_LZW, 1}},
        UnreadableCase{"stored_more_than_the_file_holds",
                       {"", "", bytes_of("abc"), PAK_FLAG_STORED, 1000}},
        // Sizes the packed bytes could never produce are refused before any allocation.
        UnreadableCase{"lzw_size_beyond_its_codes",
                       {"", "", lzw_bytes("abc"), PAK_FLAG_LZW, 0x7fff0000}},
        UnreadableCase{"zlib_size_beyond_deflates_ratio",
                       {"", "", zlib_bytes("abc"), PAK_FLAG_ZLIB, 11 * 1032 + 1}},
        UnreadableCase{"size_past_a_signed_length",
                       {"", "", bytes_of("abc"), PAK_FLAG_STORED, 0x80000000}},
        UnreadableCase{"size_past_a_signed_length_lzw",
                       {"", "", lzw_bytes("abc"), PAK_FLAG_LZW, 0xffffffff}}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

// The directory's size wins: 3 of the 6 bytes are returned. Zlib is stricter, as a stream that
// inflates to more than the directory says is refused.
TEST_F(PakArchiveTest, LzwStreamAnnouncingMoreThanTheDirectoryStillReads) {
    ASSERT_TRUE(open_bytes(archive_bytes({{"a", "", lzw_bytes("abcdef"), PAK_FLAG_LZW, 3}})));
    EXPECT_EQ("abc", read_as_text(archive, "a"));
}

TEST_F(PakArchiveTest, ZlibAtItsBestRatioStillReads) {
    const std::string zeros(4 << 20, '\0');
    const std::vector<uint8_t> packed = zlib_bytes(zeros);
    // Makes sure the sample really compresses at least 1000 to 1, close to deflate's limit;
    // otherwise the test would not show that the size check lets extreme but genuine ratios
    // through.
    ASSERT_LE(packed.size() * 1000, zeros.size());
    ASSERT_TRUE(open_bytes(
        archive_bytes({{"z", "", packed, PAK_FLAG_ZLIB, static_cast<int64_t>(zeros.size())}})));
    EXPECT_EQ(zeros, read_as_text(archive, "z"));
}

// ---- directories that disagree with the file ----

struct DirectoryCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int expected_entries; // those before the first entry that does not fit
};

// These archives still open: a bad entry ends the directory instead of failing the whole file, and
// directory_problem reports that it stopped early.
class PakArchiveDirectory : public PakArchiveTest,
                            public testing::WithParamInterface<DirectoryCase> {};

TEST_P(PakArchiveDirectory, StopsAtTheFirstEntryThatDoesNotFit) {
    ASSERT_TRUE(open_bytes(GetParam().bytes));
    EXPECT_EQ(GetParam().expected_entries, archive.directory()->size());
    EXPECT_NE(nullptr, archive.directory_problem());
    if (GetParam().expected_entries > 0) {
        EXPECT_EQ("good", read_as_text(archive, "good"));
    }
}

// Builds "good", the bad entry and "later". The default count of 3 matches what is written, so a
// shorter directory can only come from the bad entry or from a cut made afterwards.
std::vector<uint8_t> good_then(RawEntry bad, int32_t count = 3) {
    std::vector<uint8_t> bytes = archive_bytes({{"good", "", bytes_of("good")}}, count);
    bad.name = bad.name.empty() ? "bad" : bad.name;
    append_entry(&bytes, bad);
    append_entry(&bytes, {"later", "", bytes_of("later")});
    return bytes;
}

// The first case needs 64 + 5 + 4 = 73 bytes but claims 69, which leaves no room for data. The
// "later" entry takes 64 + 7 + 5 = 76 bytes, so cutting 7 + 5 + 54 leaves 10 bytes of its header,
// and cutting 1 leaves its data a byte short; both keep the two entries before it. With the huge
// count, three entries are found before the file runs out.
INSTANTIATE_TEST_SUITE_P(
    Cases, PakArchiveDirectory,
    testing::Values(
        DirectoryCase{"entry_size_below_header_names_and_data",
                      good_then({"", "", bytes_of("data"), PAK_FLAG_STORED, -1, 64 + 4 + 1}), 1},
        DirectoryCase{"entry_size_zero", good_then({"", "", bytes_of("d"), 2, -1, 0}), 1},
        DirectoryCase{"names_block_without_nuls",
                      good_then({"", "", bytes_of("d"), 2, -1, -1, "badname"}), 1},
        DirectoryCase{"names_block_with_one_nul",
                      good_then({"", "", bytes_of("d"), 2, -1, -1, std::string("bad\0x", 5)}), 1},
        DirectoryCase{"entry_past_the_end", good_then({"", "", bytes_of("d"), 2, -1, 1 << 30}), 1},
        DirectoryCase{"huge_count_in_a_small_file", good_then({"", "", bytes_of("d")}, 2000000000),
                      3},
        DirectoryCase{"header_cut_short",
                      without_last_bytes(good_then({"", "", bytes_of("d")}), 7 + 5 + 54), 2},
        DirectoryCase{"data_cut_short", without_last_bytes(good_then({"", "", bytes_of("d")}), 1),
                      2},
        DirectoryCase{"first_entry_missing", header_bytes(5), 0},
        DirectoryCase{"entry_size_at_its_maximum",
                      good_then({"", "", bytes_of("d"), 2, -1, 0xffffffff}), 1}),
    [](const testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

// ---- entries around 4 GiB, in a sparse file ----

// One entry header and names block (and data) written at offset.
void put_entry_at(FILE* file, uint64_t offset, const char* name, uint32_t entry_size,
                  const std::string& data) {
    // Returns void because the ASSERT macros need it; a failure leaves only this helper, not the
    // calling test.
    std::vector<uint8_t> bytes;
    const uint32_t names = static_cast<uint32_t>(std::strlen(name)) + 2;
    put_u32(&bytes, entry_size);
    put_u32(&bytes, static_cast<uint32_t>(data.size())); // unpacked
    // Claims the whole rest of the entry as packed data, although only the few bytes of data are
    // written. The gap up to the next entry is never written, which lets the file stay sparse.
    put_u32(&bytes, entry_size - 64 - names);            // packed
    put_u32(&bytes, PAK_FLAG_STORED);
    put_u32(&bytes, 0x0100'07D1);
    bytes.resize(64, 0);
    // Copies the name with its own terminator; the NUL pushed next is the empty second text.
    bytes.insert(bytes.end(), name, name + names - 1);
    bytes.push_back(0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    ASSERT_TRUE(file_seek(file, offset));
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
}

struct Far {
    uint32_t b_size; // entry_size of "b", which begins at B_OFFSET
    int32_t count;   // entry_count in the header
    int expected;    // entries in the directory
    bool problem;    // whether the directory stops early
};

// Directory offsets are 32 bits wide: an entry that begins below 4 GiB is read wherever it
// ends, and the first one that begins past it ends the directory.
TEST_F(PakArchiveTest, EntriesBeginningBelow4GiBAreReadWhereverTheyEnd) {
    constexpr uint64_t B_OFFSET = 0xFFFF0000;
    constexpr uint64_t FOUR_GIB = uint64_t{1} << 32;
    // In the first case "b" is 0x10000 long and ends exactly at 4 GiB. In the others it crosses
    // that line and ends at 0x100010000. Only the last count reaches "c", which begins there and
    // so cannot be given a 32-bit offset.
    for (const Far& c : {Far{static_cast<uint32_t>(FOUR_GIB - B_OFFSET), 2, 2, false},
                         Far{0x20000, 2, 2, false}, Far{0x20000, 3, 2, true}}) {
        std::remove(path.c_str());
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::vector<uint8_t> header = header_bytes(c.count);
        ASSERT_EQ(64u, std::fwrite(header.data(), 1, header.size(), file));
        put_entry_at(file, 64, "a", static_cast<uint32_t>(B_OFFSET - 64), "AAAA");
        put_entry_at(file, B_OFFSET, "b", c.b_size, "BBBB");
        const uint64_t c_offset = B_OFFSET + c.b_size;
        // The entry takes 64 + 3 + 4 = 71 bytes. It is written in all three cases, but with a
        // count of 2 the directory is complete before it.
        put_entry_at(file, c_offset, "c", 71, "CCCC");
        // Closing flushes buffered writes, so the resize and the open below see the whole file.
        std::fclose(file);
        std::filesystem::resize_file(path, c_offset + 71);

        ASSERT_TRUE(archive.open(path.c_str())) << c.b_size;
        EXPECT_EQ(c.expected, archive.directory()->size()) << c.b_size;
        EXPECT_EQ(c.problem, archive.directory_problem() != nullptr) << c.b_size;
        EXPECT_EQ("AAAA", read_as_text(archive, "a"));
        EXPECT_EQ("BBBB", read_as_text(archive, "b")) << c.b_size;
        EXPECT_EQ(-1, archive.find("c"));
        archive.close();
    }
}

// ---- the process-wide archive ----

TEST_F(PakArchiveTest, NullArchiveNameLeavesTheArchiveUnavailable) {
    // Without an archive name init still succeeds and keeps the fallback directory, so success
    // alone does not mean that an archive is open; callers have to ask pak_is_available.
    ASSERT_TRUE(pak_init(nullptr, "data/"));
    EXPECT_FALSE(pak_is_available());
    EXPECT_STREQ("data/", pak_fallback_directory());
    EXPECT_FALSE(pak_global_archive().is_open());
}

TEST_F(PakArchiveTest, FallbackDirectoryLongerThan1023CharactersIsRefused) {
    const std::string fits(1023, 'd');
    ASSERT_TRUE(pak_init(nullptr, fits.c_str()));
    EXPECT_EQ(fits, pak_fallback_directory());
    const std::string too_long(1024, 'e');
    EXPECT_FALSE(pak_init(path.c_str(), too_long.c_str()));
    EXPECT_EQ(fits, pak_fallback_directory());
    // The refused call named an archive that does not exist, and none was created: the directory's
    // length is checked before the archive is opened.
    EXPECT_FALSE(file_exists(path));
    EXPECT_FALSE(pak_init(nullptr, nullptr));
}

TEST_F(PakArchiveTest, InitReadsEntriesThroughTheGlobalArchive) {
    write_file(path, archive_bytes({{"1.jpg", "", bytes_of("jpeg")}}));
    ASSERT_TRUE(pak_init(path.c_str(), "data/"));
    EXPECT_TRUE(pak_is_available());
    EXPECT_EQ("jpeg", read_as_text(pak_global_archive(), "1.jpg"));
}

// close reports success on an archive that was never opened and on one already closed. Afterwards
// directory() is null, while find and read answer as for a missing entry.
TEST_F(PakArchiveTest, ClosingIsSafeAtAnyTime) {
    EXPECT_TRUE(archive.close());
    ASSERT_TRUE(open_bytes(archive_bytes({{"a", "", bytes_of("A")}})));
    EXPECT_TRUE(archive.close());
    EXPECT_TRUE(archive.close());
    EXPECT_EQ(nullptr, archive.directory());
    EXPECT_EQ(-1, archive.find("a"));
    EXPECT_FALSE(archive.read("a"));
}

// Unlike open, which creates a missing archive, this call fails and hands back a reason through
// its second argument.
TEST_F(PakArchiveTest, OpenExistingNeverCreatesAFile) {
    const char* why = nullptr;
    EXPECT_FALSE(archive.open_existing(path.c_str(), &why));
    EXPECT_NE(nullptr, why);
    EXPECT_FALSE(file_exists(path));
}

} // namespace
