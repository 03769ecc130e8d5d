// Whole files read and written: what each way of writing does with a file already there, and
// that a failed write leaves nothing cut short behind.
#include "tests/support/test_support.h"
#include "tools/file_bytes/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool write_text(const std::string& path, const std::string& text, FileWrite how) {
    return file_write_bytes(path.c_str(), text.data(), text.size(), how);
}

struct WriteCase {
    const char* name;
    FileWrite how;
    const char* before; // the file already there, or null for none
    bool written;
    int error;         // errno when not written
    const char* after; // what the path holds afterwards
};

const WriteCase WRITE_CASES[] = {
    {"overwrite_new", FileWrite::Overwrite, nullptr, true, 0, "new"},
    {"overwrite_longer", FileWrite::Overwrite, "an older, longer text", true, 0, "new"},
    {"create_new", FileWrite::CreateNew, nullptr, true, 0, "new"},
    {"create_new_over_a_file", FileWrite::CreateNew, "old", false, EEXIST, "old"},
    {"replace_new", FileWrite::Replace, nullptr, true, 0, "new"},
    {"replace_longer", FileWrite::Replace, "an older, longer text", true, 0, "new"},
};

class FileWriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FileWriteCases, LeaveThePathAsTheyPromise) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("target");
    if (c.before)
        write_file(path, std::string(c.before));
    errno = 0;
    EXPECT_EQ(write_text(path, "new", c.how), c.written);
    if (!c.written) {
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(read_file(path), bytes_of(c.after));
    // Nothing else is left in the folder: no temporary file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileWriteCases, ::testing::ValuesIn(WRITE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

class FileWriteFailures : public ::testing::TestWithParam<FileWrite> {};

TEST_P(FileWriteFailures, InAMissingFolderMakeNothing) {
    TempDir dir;
    const std::string path = dir.file("missing/target");
    errno = 0;
    EXPECT_FALSE(write_text(path, "new", GetParam()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Ways, FileWriteFailures,
                         ::testing::Values(FileWrite::Overwrite, FileWrite::CreateNew,
                                           FileWrite::Replace));

// The replacement is written in full beside the target before the rename fails on a folder:
// the folder stays, and the written file does not.
TEST(FileWrite, ReplaceThatCannotRenameRemovesItsTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("folder");
    std::filesystem::create_directory(path);
    write_file(path + "/inside", std::string("kept"));
    EXPECT_FALSE(write_text(path, "new", FileWrite::Replace));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(read_file(path + "/inside"), bytes_of("kept"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileRead, AppendsTheWholeFile) {
    TempDir dir;
    std::vector<uint8_t> large(200000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7);
    write_file(dir.file("large"), large);
    std::vector<uint8_t> bytes = bytes_of("head");
    ASSERT_TRUE(file_read_bytes(dir.file("large").c_str(), &bytes));
    ASSERT_EQ(bytes.size(), 4 + large.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), large);
}

TEST(FileRead, MissingFileFailsWithItsCause) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    errno = 0;
    EXPECT_FALSE(file_read_bytes(dir.file("missing").c_str(), &bytes));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
