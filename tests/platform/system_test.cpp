// The system layer: exclusive creation, replacement, folders, the program's folder, UTC dates,
// large blocks.
#include "platform/cpu_features.h"
#include "platform/file_io.h"
#include "platform/install_layout.h"
#include "platform/large_buffer.h"
#include "platform/utc_date.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

TEST(FileCreateNew, CreatesAnEmptyFileOpenForReadingAndWriting) {
    TempDir dir;
    const std::string path = dir.file("new.vsk");
    FILE* file = file_create_new(path.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite("abc", 1, 3, file), 3u);
    // C requires a positioning call between writing to and reading from the same update stream.
    // Seeking to offset 1 also makes the two bytes read "bc" and not "ab".
    ASSERT_TRUE(file_seek(file, 1));
    char back[2] = {};
    ASSERT_EQ(std::fread(back, 1, 2, file), 2u);
    EXPECT_EQ(std::string(back, 2), "bc");
    std::fclose(file);
    // The file is read back only after fclose, because until then the written bytes may still sit
    // in the stream's buffer.
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(FileCreateNew, LeavesAnExistingFileEveryByte) {
    TempDir dir;
    const std::string path = dir.file("data.vsk");
    const std::vector<uint8_t> archive = {'[', 'V', 'E', 'S', 'S', 'K', 'O', ']', 0, 0, 1, 0};
    write_file(path, archive);
    // Library calls don't reset errno on success, so it is cleared here to prove that EEXIST comes
    // from the refused creation.
    errno = 0;
    EXPECT_EQ(file_create_new(path.c_str()), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(path), archive);
}

TEST(FileReplace, PutsTheNewFileInPlaceOfTheOld) {
    TempDir dir;
    const std::string path = dir.file("out.vsk");
    write_file(path, std::string("old"));
    std::string temp;
    FILE* file = file_create_temp_beside(path.c_str(), &temp);
    ASSERT_NE(file, nullptr);
    // rfind with start 0 can match only at the very beginning, so this is a prefix test: the
    // temporary name is the full target path with something added.
    EXPECT_EQ(temp.rfind(path, 0), 0u) << temp; // beside the target, same folder
    std::fputs("new", file);
    // The stream is closed before the replacement so that its bytes are flushed, and because
    // Windows normally won't rename a file that is still open.
    std::fclose(file);
    ASSERT_TRUE(file_replace(temp.c_str(), path.c_str()));
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_FALSE(file_exists(temp));
}

TEST(FileMakeFolder, MakesOnceAndAcceptsAnExistingFolderButNotAFile) {
    TempDir dir;
    const std::string folder = dir.file("sub");
    EXPECT_TRUE(file_make_folder(folder.c_str()));
    // The second call finds the folder already there and must still succeed, so a caller needn't
    // check for it first.
    EXPECT_TRUE(file_make_folder(folder.c_str()));
    const std::string plain = dir.file("plain");
    write_file(plain, std::string("x"));
    EXPECT_FALSE(file_make_folder(plain.c_str()));
}

TEST(FileKind, TellsARegularFileFromAFolder) {
    TempDir dir;
    const std::string path = dir.file("f");
    write_file(path, std::string("12345"));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file_is_regular(file));
    EXPECT_EQ(file_size(file), 5);
    std::fclose(file);
    // Linux opens a folder for reading and fails only at the read, whereas Windows fails in fopen.
    // The check therefore runs only where a stream was obtained.
    if (FILE* folder = std::fopen(dir.path().c_str(), "rb")) { // some systems refuse outright
        EXPECT_FALSE(file_is_regular(folder));
        std::fclose(folder);
    }
}

// Wherever the process works, the program's folder is the absolute folder this test program
// was started from.
TEST(ProgramFolder, IsTheFolderOfThisTestProgram) {
    const std::string folder = install_program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::path(folder).is_absolute()) << folder;
    // The first argument may be a relative path, so only its file name is used and the folder must
    // come from the function under test.
    const std::string started_as = ::testing::internal::GetArgvs()[0];
    const std::string program = std::filesystem::path(started_as).filename().string();
    EXPECT_TRUE(file_exists(folder + "/" + program)) << folder << ", " << program;
    // The object is named so that it lives until the end of the test; an unnamed temporary would
    // be gone before the next line asks again.
    TempDir elsewhere(true);
    EXPECT_EQ(install_program_folder(), folder);
}

struct DateCase {
    int64_t seconds;
    UtcDate date;
};

// Months run from 0 but days from 1: 29 February 2000 is {2000, 1, 29}, and 31 December 2001 is
// {2001, 11, 31}.
TEST(UtcDate, CountsMonthsFromZero) {
    const DateCase cases[] = {
        {0, {1970, 0, 1}},
        {951782400, {2000, 1, 29}},   // a leap day
        {1009843199, {2001, 11, 31}}, // the last second of 2001
        {4102444800, {2100, 0, 1}},   // past 32-bit seconds
    };
    for (const DateCase& c : cases) {
        UtcDate date{};
        ASSERT_TRUE(utc_date_of(c.seconds, &date)) << c.seconds;
        EXPECT_EQ(date.year, c.date.year) << c.seconds;
        EXPECT_EQ(date.month, c.date.month) << c.seconds;
        EXPECT_EQ(date.day, c.date.day) << c.seconds;
    }
}

TEST(LargeBlock, IsAlignedToAHugePage) {
    // The size is one byte over a multiple of the huge page, so the alignment can't depend on the
    // caller passing a round size.
    void* block = large_block_alloc(3 * HUGE_PAGE + 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % HUGE_PAGE, 0u);
    std::free(block);
}

TEST(LargeBlock, IsWritableAndFreedLikeAnyBlock) {
    const size_t size = 5 * HUGE_PAGE + 123;
    auto* block = static_cast<uint8_t*>(large_block_alloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, size);
    EXPECT_EQ(block[size - 1], 0x5a);
    // The range starts one byte in and stops one byte short, so the first and last pages are only
    // partly covered. Nothing is asserted about the bytes between the two ends afterwards.
    large_region_discard(block + 1, size - 2); // only whole pages inside; the ends stay
    EXPECT_EQ(block[0], 0x5a);
    EXPECT_EQ(block[size - 1], 0x5a);
    std::free(block);
}

// The kernel's own list of the processor's flags agrees.
TEST(CpuFeatures, Avx2AsTheSystemReportsIt) {
    FILE* info = std::fopen("/proc/cpuinfo", "rb");
    if (!info)
        GTEST_SKIP() << "no /proc/cpuinfo on this system";
    std::string text;
    char chunk[4096];
    // Files under /proc report no useful size, so the text is gathered in chunks until a read
    // returns nothing.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, info)) > 0;)
        text.append(chunk, got);
    std::fclose(info);
    // The newline ties the match to the start of a line, so a line such as "vmx flags" is passed
    // over. The first processor's list stands for them all.
    const size_t flags = text.find("\nflags");
    ASSERT_NE(flags, std::string::npos);
    // The added space lets " avx2 " match even as the last flag, and the spaces around the name
    // keep it from matching inside a longer one. The search for the line's end starts at flags + 1
    // to skip the newline that was matched.
    const std::string line = text.substr(flags, text.find('\n', flags + 1) - flags) + " ";
    EXPECT_EQ(cpu_has_avx2(), line.find(" avx2 ") != std::string::npos);
}

} // namespace
