// The resource loader: the archive first, loose files second, what a miss leaves behind, files
// that are no resources, the path limit, and load_image's choice of decoder by extension.
#include "resources/resource_loader.h"

#include "pak/pak.h"
#include "tests/support/test_support.h"
#include "tools/imagefile/image_write.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> trace_lines;

void record_trace(const char* line) {
    trace_lines.push_back(line);
}

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> buffer_bytes(const ByteBuffer& buffer, int32_t length) {
    return std::vector<uint8_t>(buffer.get(), buffer.get() + length);
}

std::vector<uint8_t> small_targa() {
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    return tga_encode(3, 2, 24, pixels);
}

std::vector<uint8_t> small_jpeg() {
    std::vector<uint32_t> pixels(16 * 8, 0x336699);
    return jpeg_encode(16, 8, 3, 90, pixels.data());
}

class ResourceLoader : public testing::Test {
protected:
    void SetUp() override {
        pak_shutdown();
        std::filesystem::create_directory(dir());
        trace_lines.clear();
        trace_set_listener(record_trace);
    }
    void TearDown() override {
        trace_set_listener(nullptr);
        pak_shutdown();
    }

    // The fallback directory, with its separator.
    std::string dir() const { return temp.file("data") + "/"; }
    void write_loose(const std::string& name, const std::vector<uint8_t>& bytes) const {
        write_file(dir() + name, bytes);
    }
    // Opens an archive of these entries as the process-wide one, with dir() as fallback.
    void open_archive(const std::vector<PakSourceEntry>& entries) const {
        write_archive_bytes(pak_build_archive(entries, PakDate{2001, 7, 4}));
    }
    void write_archive_bytes(const std::vector<uint8_t>& archive) const {
        ASSERT_FALSE(archive.empty());
        write_file(temp.file("data.vsk"), archive);
        ASSERT_TRUE(pak_init(temp.file("data.vsk").c_str(), dir().c_str()));
        ASSERT_TRUE(pak_is_available());
    }
    void no_archive() const { ASSERT_TRUE(pak_init(nullptr, dir().c_str())); }
    std::string archive_miss_line(const std::string& name) const {
        return "file_load() - " + name + " not found in archive, loading from " + dir();
    }
    static std::string disk_miss_line(const std::string& name) {
        return "file_load() - " + name + " not found on disk!";
    }

    TempDir temp;
};

TEST_F(ResourceLoader, ArchiveHitComesFromTheArchiveAlone) {
    const std::vector<uint8_t> packed(5000, 'z'); // zlib: the length is the unpacked size
    open_archive({{"1.jpg", "", bytes_of("archive bytes"), PackMethod::Stored},
                  {"song.xm", "", packed, PackMethod::Zlib}});
    write_loose("1.jpg", bytes_of("loose bytes"));
    write_loose("song.xm", bytes_of("loose song"));

    int32_t length = -1;
    ByteBuffer bytes = file_load("1.jpg", &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(buffer_bytes(bytes, length), bytes_of("archive bytes"));
    bytes = file_load("song.xm", &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(buffer_bytes(bytes, length), packed);
    EXPECT_TRUE(trace_lines.empty()) << "the disk was asked: " << trace_lines[0];
}

TEST_F(ResourceLoader, LooseFileWithoutArchive) {
    no_archive();
    write_loose("1.jpg", bytes_of("loose bytes"));
    int32_t length = -1;
    ByteBuffer bytes = file_load("1.jpg", &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(buffer_bytes(bytes, length), bytes_of("loose bytes"));
    EXPECT_EQ(trace_lines, std::vector<std::string>{archive_miss_line("1.jpg")});
}

TEST_F(ResourceLoader, LooseFileWhenTheArchiveLacksIt) {
    open_archive({{"other.tga", "", bytes_of("x"), PackMethod::Stored}});
    write_loose("1.jpg", bytes_of("loose bytes"));
    int32_t length = -1;
    ByteBuffer bytes = file_load("1.jpg", &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(buffer_bytes(bytes, length), bytes_of("loose bytes"));
}

// An entry the archive holds but cannot read (no storage method) comes from the disk.
TEST_F(ResourceLoader, UnreadableArchiveEntryComesFromTheDisk) {
    std::vector<uint8_t> archive =
        pak_build_archive({{"1.jpg", "", bytes_of("archive bytes"), PackMethod::Stored}}, {});
    ASSERT_GE(archive.size(), PAK_HEADER_SIZE + PAK_ENTRY_HEADER_SIZE);
    std::fill_n(archive.begin() + PAK_HEADER_SIZE + 12, 4, 0); // the entry's flags
    write_archive_bytes(archive);
    write_loose("1.jpg", bytes_of("loose bytes"));
    int32_t length = -1;
    ByteBuffer bytes = file_load("1.jpg", &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(buffer_bytes(bytes, length), bytes_of("loose bytes"));
}

TEST_F(ResourceLoader, NameInNeitherPlaceKeepsTheCallersLength) {
    open_archive({{"1.jpg", "", bytes_of("archive bytes"), PackMethod::Stored}});
    int32_t length = 777;
    EXPECT_EQ(file_load("2.jpg", &length), nullptr);
    EXPECT_EQ(length, 777);
    const std::vector<std::string> expected = {archive_miss_line("2.jpg"), disk_miss_line("2.jpg")};
    EXPECT_EQ(trace_lines, expected);
}

TEST_F(ResourceLoader, EmptyLooseFileIsAZeroLengthBlock) {
    no_archive();
    write_loose("empty.xm", std::vector<uint8_t>{});
    int32_t length = 777;
    ByteBuffer bytes = file_load("empty.xm", &length);
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(length, 0);
}

// A folder of the resource's name and a file too large for the 32-bit length are no
// resources: null, and the caller's length untouched.
TEST_F(ResourceLoader, WhatIsNoLooseResourceGivesNull) {
    no_archive();
    std::filesystem::create_directory(dir() + "folder.tga");
    write_loose("huge.xm", std::vector<uint8_t>{});
    std::filesystem::resize_file(dir() + "huge.xm", uintmax_t{1} << 31); // sparse: costs no disk
    for (const char* name : {"folder.tga", "huge.xm"}) {
        int32_t length = 777;
        EXPECT_EQ(file_load(name, &length), nullptr) << name;
        EXPECT_EQ(length, 777) << name;
    }
}

// A disk path of 1023 characters is read; one longer is taken as missing, even though the
// file exists.
TEST_F(ResourceLoader, DiskPathLimitIs1023Characters) {
    std::string deep = dir();
    while (deep.size() < 800) {
        deep += std::string(150, 'd') + "/";
        std::filesystem::create_directory(deep);
    }
    ASSERT_TRUE(pak_init(nullptr, deep.c_str()));
    const std::string fits(1023 - deep.size(), 'f');
    const std::string too_long(1024 - deep.size(), 'f');
    write_file(deep + fits, bytes_of("fits"));
    write_file(deep + too_long, bytes_of("too long"));

    int32_t length = 777;
    ByteBuffer bytes = file_load(fits.c_str(), &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(buffer_bytes(bytes, length), bytes_of("fits"));
    length = 777;
    EXPECT_EQ(file_load(too_long.c_str(), &length), nullptr);
    EXPECT_EQ(length, 777);
    EXPECT_EQ(trace_lines.back(), disk_miss_line(too_long));
}

// Either letter case of either extension reaches its decoder, from the archive or the disk.
TEST_F(ResourceLoader, LoadImageChoosesTheDecoderByExtension) {
    open_archive({{"pic.jpg", "", small_jpeg(), PackMethod::Stored},
                  {"PIC.JPG", "", small_jpeg(), PackMethod::Zlib},
                  {"art.tga", "", small_targa(), PackMethod::Stored},
                  {"ART.TGA", "", small_targa(), PackMethod::Lzw}});
    write_loose("Loose.JpG", small_jpeg());
    write_loose("loose.TgA", small_targa());
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"pic.jpg", 16, 8}, {"PIC.JPG", 16, 8}, {"Loose.JpG", 16, 8},
                 {"art.tga", 3, 2},  {"ART.TGA", 3, 2},  {"loose.TgA", 3, 2}};
    for (const Case& c : cases) {
        auto image = load_image(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->width, c.width) << c.name;
        EXPECT_EQ(image->height, c.height) << c.name;
    }
    const std::string targa_line = "LoadTarga() - Loading targa image (art.tga)";
    EXPECT_NE(std::find(trace_lines.begin(), trace_lines.end(), targa_line), trace_lines.end());
}

// Names without a ".jpg" or ".tga" ending give null before the archive or the disk is asked,
// although both hold good pictures under those names.
TEST_F(ResourceLoader, OtherNamesGiveNullWithoutLookingAnywhere) {
    const char* names[] = {".tga", ".jpg", "x.jpeg", "x.bmp", "tga", "", "x.tga.bak", "x.tgaa"};
    std::vector<PakSourceEntry> entries;
    for (const char* name : names) {
        if (*name == '\0')
            continue;
        const bool jpeg = std::string(name).find("jp") != std::string::npos;
        entries.push_back({name, "", jpeg ? small_jpeg() : small_targa(), PackMethod::Stored});
        write_loose(name, jpeg ? small_jpeg() : small_targa());
    }
    open_archive(entries);
    for (const char* name : names)
        EXPECT_EQ(load_image(name), nullptr) << "'" << name << "'";
    EXPECT_TRUE(trace_lines.empty()) << trace_lines[0];
}

TEST_F(ResourceLoader, MissingPicturesGiveNull) {
    no_archive();
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_image("missing.jpg"), nullptr);
    EXPECT_EQ(load_image("missing.tga"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // the JPEG library was not asked
    const std::vector<std::string> expected = {
        archive_miss_line("missing.jpg"), disk_miss_line("missing.jpg"),
        "LoadTarga() - Loading targa image (missing.tga)", archive_miss_line("missing.tga"),
        disk_miss_line("missing.tga")};
    EXPECT_EQ(trace_lines, expected);
}

// An empty photograph is damaged, not missing: the library says so and the program goes on.
TEST_F(ResourceLoader, EmptyPhotographGivesNullWithTheLibrarysMessage) {
    no_archive();
    write_loose("empty.jpg", std::vector<uint8_t>{});
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_image("empty.jpg"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty input file"), std::string::npos);
    write_loose("empty.jpg", small_jpeg()); // mended, it loads on the next try
    EXPECT_NE(load_image("empty.jpg"), nullptr);
}

TEST(TraceMessage, LongLinesAreCutNotOverrun) {
    std::string seen;
    static std::string* target = nullptr;
    target = &seen;
    trace_set_listener([](const char* line) { *target = line; });
    const std::string name(5000, 'n');
    trace_message("file_load() - %s not found on disk!", name.c_str());
    trace_set_listener(nullptr);
    EXPECT_EQ(seen.size(), 2047u);
    EXPECT_EQ(seen.substr(0, 14), "file_load() - ");
}

} // namespace
