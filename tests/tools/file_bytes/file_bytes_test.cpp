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

// A null before makes no file at all, which is not the same as an empty one. The error counts only
// where written is false, and after must not be null, since a string is built from it.
struct WriteCase {
    const char* name;
    FileWrite how;
    const char* before; // the file already there, or null for none
    bool written;
    int error;         // errno when not written
    const char* after; // what the path holds afterwards
};

// The longer texts catch a write that does not cut the old file: "new" over the 21 bytes of "an
// older, longer text" would leave "newolder, longer text".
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
    // errno means something only after a failure; a call that succeeds may leave any value in it.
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
    // The missing part is the parent folder, not just the file. No way of writing may create it,
    // which the check for an empty folder at the end confirms.
    const std::string path = dir.file("missing/target");
    errno = 0;
    EXPECT_FALSE(write_text(path, "new", GetParam()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Ways, FileWriteFailures,
                         ::testing::Values(FileWrite::Overwrite, FileWrite::CreateNew,
                                           FileWrite::Replace));

// A folder at the target is refused before anything is written beside it.
TEST(FileWrite, ReplaceRefusesAFolderAndSaysWhy) {
    TempDir dir;
    const std::string path = dir.file("folder");
    std::filesystem::create_directory(path);
    // Gives the folder content, so the checks below can tell a folder left alone from one removed
    // and made again.
    write_file(path + "/inside", std::string("kept"));
    std::string why;
    errno = 0;
    EXPECT_FALSE(file_write_bytes(path.c_str(), "new", 3, FileWrite::Replace, &why));
    EXPECT_EQ(errno, EISDIR);
    // rfind from position 0 can match only at the very start, so this asks whether the text begins
    // so. What follows the bracket is the system's wording, which differs between platforms.
    EXPECT_EQ(why.rfind("cannot replace a folder (", 0), 0u) << why;
    EXPECT_FALSE(file_can_replace(path.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(read_file(path + "/inside"), bytes_of("kept"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The target need not exist for the answer to be yes; what counts is whether a file can be made in
// its folder. The check must leave no trial file behind, hence the empty folder at the end.
TEST(FileWrite, CanReplaceChecksTheFolderAndLeavesNothing) {
    TempDir dir;
    std::string why;
    EXPECT_TRUE(file_can_replace(dir.file("new.vsk").c_str(), &why)) << why;
    errno = 0;
    EXPECT_FALSE(file_can_replace(dir.file("missing/new.vsk").c_str(), &why));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(why.rfind("cannot make a file in its folder (", 0), 0u) << why;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FileRead, AppendsTheWholeFile) {
    TempDir dir;
    // Since 7 is odd, i * 7 cut to a byte runs through all 256 values before it repeats; i = 37
    // gives 259, stored as 3. A stretch lost or doubled shifts the pattern unless its length is a
    // multiple of 256.
    std::vector<uint8_t> large(200000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7);
    write_file(dir.file("large"), large);
    // Reading appends, so these 4 bytes must stay in front: 4 + 200000 in all.
    std::vector<uint8_t> bytes = bytes_of("head");
    ASSERT_TRUE(file_read_bytes(dir.file("large").c_str(), &bytes));
    ASSERT_EQ(bytes.size(), 4 + large.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), large);
}

// One row describes both what is put at the path and what the read must answer. With size 0 and no
// folder nothing is made, which is the missing case.
struct RegularReadCase {
    const char* name;
    size_t size;  // of the file made, or 0 for none
    bool folder;  // a folder instead
    size_t limit; // of the read
    int error;    // errno, or 0 when read
};

// The limit is inclusive: 1000 bytes pass a limit of 1000, and 1001 bytes fail with EFBIG instead
// of being cut to fit.
const RegularReadCase REGULAR_READ_CASES[] = {
    {"within_the_limit", 1000, false, 1001, 0},   {"exactly_the_limit", 1000, false, 1000, 0},
    {"past_the_limit", 1001, false, 1000, EFBIG}, {"a_folder", 0, true, 1000, EISDIR},
    {"missing", 0, false, 1000, ENOENT},
};

class RegularReads : public ::testing::TestWithParam<RegularReadCase> {};

TEST_P(RegularReads, AppendTheWholeFileOrNothing) {
    const RegularReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("input");
    const std::vector<uint8_t> content(c.size, 0x5a);
    if (c.folder)
        std::filesystem::create_directory(path);
    else if (c.size > 0)
        write_file(path, content);
    // Bytes already in the vector show both halves of the rule: a good read adds the content after
    // them, and a refused one leaves exactly them, with no partial content.
    std::vector<uint8_t> bytes = bytes_of("head");
    errno = 0;
    EXPECT_EQ(file_read_regular(path.c_str(), c.limit, &bytes), c.error == 0);
    std::vector<uint8_t> expected = bytes_of("head");
    if (c.error == 0)
        expected.insert(expected.end(), content.begin(), content.end());
    else
        EXPECT_EQ(errno, c.error);
    EXPECT_EQ(bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegularReads, ::testing::ValuesIn(REGULAR_READ_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A device is no regular file, on every system: its read is refused at once.
TEST(FileRead, RegularReadRefusesTheNullDevice) {
    // The vector starts filled so that the last check can tell an untouched vector from one that
    // was cleared.
    std::vector<uint8_t> bytes = bytes_of("head");
    errno = 0;
    EXPECT_FALSE(file_read_regular(null_device_path(), 1000, &bytes));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(bytes, bytes_of("head"));
}

TEST(FileRead, MissingFileFailsWithItsCause) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    // Cleared so that ENOENT can only come from the read below.
    errno = 0;
    EXPECT_FALSE(file_read_bytes(dir.file("missing").c_str(), &bytes));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
