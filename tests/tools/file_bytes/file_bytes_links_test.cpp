// What a replacing write does with links, modes and special files, and that each failure
// carries its own cause: a write cut by a file size limit, a folder nobody may write in.
#include "tests/support/test_support.h"
#include "tools/file_bytes/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Passes no reason out unless the caller gives a string. Tests that check errno set it to 0 first,
// so that the value they see comes from this call.
bool replace(const std::string& path, const std::string& text, std::string* why = nullptr) {
    return file_write_bytes(path.c_str(), text.data(), text.size(), FileWrite::Replace, why);
}

// stat follows links, so the path of a link gives the mode of the file it names. The mask drops
// the file type and keeps the permission bits with setuid, setgid and sticky.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Lists what lies at any depth, with paths relative to the folder: a file in sub gives both "sub"
// and "sub/real.vsk". A link is listed under its own name, whether or not it leads anywhere.
std::set<std::string> names_under(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

// Counts the direct entries. Links are counted without being followed, so those that lead nowhere
// or in a circle count too.
size_t entries_in(const std::string& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct LinkCase {
    const char* name;
    const char* link;    // the link written to, in the folder
    const char* target;  // what it names
    const char* written; // the file that gets the new bytes, in the folder
    bool exists;         // whether that file is there before
};

const LinkCase LINK_CASES[] = {
    {"to_a_file", "out.vsk", "real.vsk", "real.vsk", true},
    {"to_a_file_in_another_folder", "out.vsk", "sub/real.vsk", "sub/real.vsk", true},
    {"to_a_link_to_a_file", "out.vsk", "middle.vsk", "real.vsk", true},
    {"to_nothing_yet", "out.vsk", "sub/new.vsk", "sub/new.vsk", false},
};

class ReplaceThroughLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReplaceThroughLinks, WriteTheFileTheLinkNamesAndKeepTheLink) {
    const LinkCase& c = GetParam();
    TempDir dir;
    fs::create_directory(dir.file("sub"));
    if (c.exists)
        write_file(dir.file(c.written), std::string("old"));
    // Makes a chain of two links, out.vsk to middle.vsk to real.vsk. The write has to follow both,
    // and middle.vsk must stay a link, not become the new file.
    if (std::string(c.target) == "middle.vsk")
        fs::create_symlink("real.vsk", dir.file("middle.vsk"));
    // The target is stored as a relative path, which the system resolves from the folder of the
    // link and not from the working directory of the test.
    fs::create_symlink(c.target, dir.file(c.link));
    // Taken before the write, with the links and sub in it. The insert changes nothing where the
    // written file was there already, and adds sub/new.vsk in the case where the link led to
    // nothing.
    std::set<std::string> expected = names_under(dir.path());
    expected.insert(c.written);
    std::string why;
    ASSERT_TRUE(replace(dir.file(c.link), "new", &why)) << why;
    // A rename onto the path of the link itself would put a regular file in its place. The next
    // check reads the stored target without following it further, so a chain must still say
    // middle.vsk and not real.vsk.
    EXPECT_TRUE(fs::is_symlink(dir.file(c.link)));
    EXPECT_EQ(fs::read_symlink(dir.file(c.link)), fs::path(c.target));
    EXPECT_EQ(read_file(dir.file(c.written)), bytes_of("new"));
    // No temporary file is left beside the link or the file it names.
    EXPECT_EQ(names_under(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceThroughLinks, ::testing::ValuesIn(LINK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceKeepsTheMode, OfTheFileItReplacesAndGivesANewFileTheUsualOne) {
    TempDir dir;
    const std::string kept = dir.file("private.vsk");
    write_file(kept, std::string("old"));
    // Differs from the 0644 a new file usually gets, so a replacement that took the default mode
    // would show.
    chmod(kept.c_str(), 0600);
    ASSERT_TRUE(replace(kept, "new"));
    EXPECT_EQ(mode_of(kept), 0600u);

    // Through a link: the mode of the file it names.
    fs::create_symlink("private.vsk", dir.file("link.vsk"));
    chmod(kept.c_str(), 0640);
    ASSERT_TRUE(replace(dir.file("link.vsk"), "newer"));
    EXPECT_EQ(mode_of(kept), 0640u);

    // The mask belongs to the whole process and differs between users. Fixed at 022, it makes the
    // expected mode certain: 0666 without 022 is 0644.
    const mode_t mask = umask(022);
    ASSERT_TRUE(replace(dir.file("fresh.vsk"), "new"));
    umask(mask);
    EXPECT_EQ(mode_of(dir.file("fresh.vsk")), 0644u);
}

TEST(ReplaceRefuses, ALinkThatGoesRoundAndAPipe) {
    TempDir dir;
    fs::create_symlink("b.vsk", dir.file("a.vsk"));
    fs::create_symlink("a.vsk", dir.file("b.vsk"));
    std::string why;
    errno = 0;
    EXPECT_FALSE(replace(dir.file("a.vsk"), "new", &why));
    EXPECT_EQ(errno, ELOOP);
    // The words in brackets are the system's own text for errno, so this check pins both the step
    // that failed and its cause.
    EXPECT_EQ(why, "cannot follow its link (Too many levels of symbolic links)");

    const std::string pipe = dir.file("pipe");
    // Opening a pipe for writing normally waits until somebody reads from it. Nobody does here, so
    // a replace that simply opened its target would hang instead of failing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    errno = 0;
    EXPECT_FALSE(replace(pipe, "new", &why));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(why, "cannot replace what is not a regular file (Invalid argument)");
    EXPECT_FALSE(file_can_replace(pipe.c_str()));
    EXPECT_TRUE(fs::is_fifo(pipe));
    // The two links and the pipe. A temporary file left by either refused write would make it
    // four.
    EXPECT_EQ(entries_in(dir.path()), 3u);
}

TEST(ReadRegular, RefusesAPipeWithoutWaitingForIt) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    // With no writer at the other end, a plain open for reading would block for good, so this test
    // would hang rather than fail.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<uint8_t> bytes;
    errno = 0;
    EXPECT_FALSE(file_read_regular(pipe.c_str(), 100, &bytes));
    EXPECT_EQ(errno, EINVAL);
    // A link to a regular file is read like the file.
    write_file(dir.file("real"), std::string("bytes"));
    fs::create_symlink("real", dir.file("link"));
    ASSERT_TRUE(file_read_regular(dir.file("link").c_str(), 100, &bytes));
    // The vector was also passed to the refused read, and reading appends. Equality therefore
    // shows as well that the refusal added nothing.
    EXPECT_EQ(bytes, bytes_of("bytes"));
}

// What the limited function gets through its void pointer: the file to replace and the reason it
// must fail with.
struct CutWrite {
    std::string path;
    std::string why;
};

// Replaces the file with 100 000 bytes under a file size limit of 1000.
int write_past_the_limit(void* context) {
    auto* c = static_cast<CutWrite*>(context);
    const std::string text(100000, 'x');
    std::string why;
    // The number returned is all the test gets back: 0 for the expected failure, 1 for a write
    // that went through, 2 for a failure with another reason.
    if (replace(c->path, text, &why))
        return 1;
    return why == c->why ? 0 : 2;
}

TEST(ReplaceFailures, CarryTheirOwnCauseAndKeepTheOldFile) {
    TempDir dir;
    CutWrite c{dir.file("out.vsk"), "cannot write it (File too large)"};
    write_file(c.path, std::string("old"));
    const int status = run_limited(ChildLimit::FileSize, 1000, write_past_the_limit, &c);
    ASSERT_NE(status, -1) << "no file size limit on this system";
    EXPECT_EQ(status, 0) << "1: written, 2: another reason than '" << c.why << "'";
    // Writing in place would have cut the old text and left the start of the new one. The old
    // bytes show that the target is untouched until the new content is complete.
    EXPECT_EQ(read_file(c.path), bytes_of("old"));
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// Checks that the folder refuses the file, with its reason.
int refused_in_a_read_only_folder(void* context) {
    const std::string& path = *static_cast<std::string*>(context);
    std::string why;
    // The order matters: replace runs only after the check has refused, and it gets no string, so
    // the reason compared below is the one from the check.
    if (file_can_replace(path.c_str(), &why) || replace(path, "new"))
        return 1;
    return why == "cannot make a file in its folder (Permission denied)" ? 0 : 2;
}

TEST(ReplaceFailures, AFolderNobodyMayWriteInIsRefusedBeforeWriting) {
    TempDir dir;
    // Others may enter and list the folder but not write in it, so the refusal comes from making a
    // file there and not from reaching the folder.
    chmod(dir.path().c_str(), 0755);
    std::string path = dir.file("out.vsk");
    const int status = run_barred(refused_in_a_read_only_folder, &path);
    if (status < 0)
        GTEST_SKIP() << "cannot run as the unprivileged user nobody";
    EXPECT_EQ(status, 0) << "1: written, 2: another reason";
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
