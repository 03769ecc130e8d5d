// The archive tool run as a program, as a user would run it.
#include "tests/support/byte_fixtures.h"
#include "tests/support/test_support.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct VskRun {
    int status;
    std::string out;
    std::string err;
};

std::string text_of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Runs vsk with args in folder cwd; source_date_epoch, when given, is set for it.
VskRun vsk(const TempDir& cwd, const std::vector<std::string>& args,
           const char* source_date_epoch = nullptr) {
    const std::string out_path = cwd.file(".vsk-stdout");
    const std::string err_path = cwd.file(".vsk-stderr");
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(cwd.path().c_str()) != 0)
            _exit(127);
        if (source_date_epoch)
            setenv("SOURCE_DATE_EPOCH", source_date_epoch, 1);
        else
            unsetenv("SOURCE_DATE_EPOCH");
        std::vector<char*> argv = {const_cast<char*>(VSK_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VSK_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    VskRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text_of(read_file(out_path)),
               text_of(read_file(err_path))};
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return run;
}

int lines_in(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

std::vector<uint8_t> text_bytes(size_t length) {
    std::string text;
    for (int i = 0; text.size() < length; ++i)
        text += "Line " + std::to_string(i % 97) + " of the Tarnholm 2001 party report.\n";
    text.resize(length);
    return bytes_of(text);
}

constexpr PakDate DATE{2001, 6, 14};

class VskTest : public testing::Test {
protected:
    // An archive in the test folder made by the writer.
    std::string make_archive(const std::vector<PakSourceEntry>& entries,
                             const std::string& name = "a.vsk") {
        write_file(dir.file(name), pak_build_archive(entries, DATE));
        return name;
    }

    TempDir dir;
};

TEST_F(VskTest, HelpAndUsageErrors) {
    const VskRun help = vsk(dir, {"--help"});
    EXPECT_EQ(0, help.status);
    for (const char* command : {"list", "cat", "extract", "pack", "verify"}) {
        EXPECT_NE(std::string::npos, help.out.find(std::string("vsk ") + command)) << command;
        const VskRun one = vsk(dir, {command, "--help"});
        EXPECT_EQ(0, one.status) << command;
        EXPECT_EQ(0u, one.out.find(std::string("usage: vsk ") + command)) << command;
    }
    const std::vector<std::vector<std::string>> usage_errors = {
        {},
        {"frobnicate"},
        {"list"},
        {"list", "a.vsk", "b.vsk"},
        {"cat", "a.vsk"},
        {"extract"},
        {"extract", "--bogus", "a.vsk"},
        {"extract", "a.vsk", "dir", "more"},
        {"pack", "x"},
        {"pack", "-o"},
        {"pack", "-o", "out.vsk"},
        {"pack", "-m", "fastest", "-o", "out.vsk", "x"},
        {"verify"},
    };
    for (const auto& args : usage_errors) {
        const VskRun run = vsk(dir, args);
        EXPECT_EQ(2, run.status) << testing::PrintToString(args);
        EXPECT_NE("", run.err) << testing::PrintToString(args);
    }
    EXPECT_FALSE(file_exists(dir.file("out.vsk")));
}

TEST_F(VskTest, PackThenCatGivesBackEveryFileWithEachMethod) {
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"report.txt", text_bytes(200000)},
        {"noise.bin", random_bytes(70000, 1)},
        {"empty.bin", {}},
        {"zeros.bin", std::vector<uint8_t>(1500000, 0)},
        {"one.bin", {0x7f}},
    };
    ASSERT_EQ(0, mkdir(dir.file("in").c_str(), 0755));
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        write_file(dir.file("in/" + name), bytes);
        paths.push_back("in/" + name);
    }
    for (const char* method : {"stored", "lzw", "zlib", "best"}) {
        std::vector<std::string> args = {"pack", "-m", method, "-o", "out.vsk"};
        args.insert(args.end(), paths.begin(), paths.end());
        const VskRun pack = vsk(dir, args);
        ASSERT_EQ(0, pack.status) << method << pack.err;
        for (const auto& [name, bytes] : files) {
            const VskRun cat = vsk(dir, {"cat", "out.vsk", name});
            EXPECT_EQ(0, cat.status) << method << " " << name << cat.err;
            EXPECT_TRUE(cat.out == text_of(bytes)) << method << " " << name;
        }
        const VskRun list = vsk(dir, {"list", "out.vsk"});
        ASSERT_EQ(0, list.status);
        EXPECT_EQ(static_cast<int>(files.size()), lines_in(list.out));
        if (std::string(method) != "best") {
            for (size_t at = 0; at < list.out.size(); at = list.out.find('\n', at) + 1)
                EXPECT_EQ(at, list.out.find(std::string(method) + "\t", at)) << list.out;
        }
        EXPECT_EQ(0, vsk(dir, {"verify", "out.vsk"}).status) << method;
    }
}

TEST_F(VskTest, ListShowsMethodSizesAndNameInTheArchivesOrder) {
    const std::string name = make_archive({{"b.txt", "", bytes_of("bbb"), PackMethod::Stored},
                                           {"a.txt", "", text_bytes(5000), PackMethod::Zlib},
                                           {"c.txt", "", bytes_of("ccc"), PackMethod::Stored}});
    std::vector<uint8_t> bytes = read_file(dir.file(name));
    bytes[64 + 12] = 8; // b.txt: no method bit
    write_file(dir.file(name), bytes);
    PakArchive archive;
    ASSERT_TRUE(archive.open_existing(dir.file(name).c_str()));
    const uint32_t zlib_size = archive.directory()->at(1)->packed_size;

    const VskRun list = vsk(dir, {"list", name});
    EXPECT_EQ(0, list.status);
    EXPECT_EQ("unreadable\t3\t3\tb.txt\n"
              "zlib\t" +
                  std::to_string(zlib_size) +
                  "\t5000\ta.txt\n"
                  "stored\t3\t3\tc.txt\n",
              list.out);
}

TEST_F(VskTest, ListOfAShortenedDirectoryShowsWhatIsThereAndSaysWhy) {
    const std::string name = make_archive({{"a.txt", "", bytes_of("aaa"), PackMethod::Stored},
                                           {"b.txt", "", bytes_of("bbb"), PackMethod::Stored}});
    std::vector<uint8_t> bytes = read_file(dir.file(name));
    bytes.resize(bytes.size() - 1); // b.txt no longer fits
    write_file(dir.file(name), bytes);
    const VskRun list = vsk(dir, {"list", name});
    EXPECT_EQ(0, list.status);
    EXPECT_EQ("stored\t3\t3\ta.txt\n", list.out);
    EXPECT_EQ(1, lines_in(list.err));
    EXPECT_NE(std::string::npos, list.err.find("1 of 2")) << list.err;
}

TEST_F(VskTest, CatReportsAMissingOrUnreadableEntry) {
    const std::string name = make_archive({{"b.txt", "", bytes_of("bbb"), PackMethod::Stored}});
    const VskRun missing = vsk(dir, {"cat", name, "B.txt"});
    EXPECT_EQ(1, missing.status);
    EXPECT_EQ("", missing.out);
    EXPECT_EQ(1, lines_in(missing.err));
    EXPECT_NE(std::string::npos, missing.err.find(name));
    EXPECT_NE(std::string::npos, missing.err.find("B.txt"));

    std::vector<uint8_t> bytes = read_file(dir.file(name));
    bytes[64 + 4] = 200; // unpacked_size past the end of the file
    write_file(dir.file(name), bytes);
    const VskRun unreadable = vsk(dir, {"cat", name, "b.txt"});
    EXPECT_EQ(1, unreadable.status);
    EXPECT_EQ("", unreadable.out);
    EXPECT_EQ(1, lines_in(unreadable.err));
    EXPECT_NE(std::string::npos, unreadable.err.find("b.txt"));
}

TEST_F(VskTest, ArchivesThatCannotBeOpenedGiveOneLineWhy) {
    std::vector<uint8_t> good = pak_build_archive({}, DATE);
    std::vector<uint8_t> bad_magic = good;
    bad_magic[1] = 'v';
    std::vector<uint8_t> bad_version = good;
    bad_version[8] = 1;
    write_file(dir.file("short.vsk"), std::vector<uint8_t>(good.begin(), good.begin() + 63));
    write_file(dir.file("magic.vsk"), bad_magic);
    write_file(dir.file("version.vsk"), bad_version);
    for (const char* name : {"missing.vsk", "short.vsk", "magic.vsk", "version.vsk"}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"list", name},
                                                     {"cat", name, "x"},
                                                     {"verify", name},
                                                     {"extract", name, "out"}}) {
            const VskRun run = vsk(dir, args);
            EXPECT_NE(0, run.status) << args[0] << " " << name;
            EXPECT_EQ(1, lines_in(run.err)) << args[0] << " " << name << ": " << run.err;
            EXPECT_EQ(0u, run.err.find(std::string("vsk: ") + name + ": ")) << run.err;
        }
    }
    EXPECT_FALSE(file_exists(dir.file("missing.vsk")));
    EXPECT_EQ(bad_magic, read_file(dir.file("magic.vsk")));
}

TEST_F(VskTest, ExtractWritesEveryReadableEntryAndRefusesNamesThatLeaveTheFolder) {
    const std::string name = make_archive({
        {"good.txt", "", bytes_of("good"), PackMethod::Stored},
        {"../escape.txt", "", bytes_of("evil"), PackMethod::Stored},
        {"/tmp/absolute.txt", "", bytes_of("evil"), PackMethod::Stored},
        {"sub/dir.txt", "", bytes_of("evil"), PackMethod::Stored},
        {"back\\slash.txt", "", bytes_of("evil"), PackMethod::Stored},
        {"..", "", bytes_of("evil"), PackMethod::Stored},
        {"packed.txt", "", text_bytes(3000), PackMethod::Lzw},
    });
    const VskRun run = vsk(dir, {"extract", name, "out"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(5, lines_in(run.err)) << run.err;
    for (const char* refused : {"../escape.txt", "/tmp/absolute.txt", "sub/dir.txt"})
        EXPECT_NE(std::string::npos, run.err.find(refused)) << run.err;
    EXPECT_EQ(bytes_of("good"), read_file(dir.file("out/good.txt")));
    EXPECT_EQ(text_bytes(3000), read_file(dir.file("out/packed.txt")));
    EXPECT_FALSE(file_exists(dir.file("escape.txt")));
    EXPECT_FALSE(file_exists("/tmp/absolute.txt"));
    EXPECT_FALSE(file_exists(dir.file("out/sub")));
}

TEST_F(VskTest, ExtractKeepsExistingFilesUnlessForced) {
    const std::string name = make_archive({{"a.txt", "", bytes_of("new"), PackMethod::Zlib},
                                           {"b.txt", "", bytes_of("bee"), PackMethod::Stored}});
    write_file(dir.file("a.txt"), std::string("old"));
    const VskRun kept = vsk(dir, {"extract", name});
    EXPECT_EQ(1, kept.status);
    EXPECT_NE(std::string::npos, kept.err.find("--force")) << kept.err;
    EXPECT_EQ(bytes_of("old"), read_file(dir.file("a.txt")));
    EXPECT_EQ(bytes_of("bee"), read_file(dir.file("b.txt")));

    const VskRun forced = vsk(dir, {"extract", "--force", name, "."});
    EXPECT_EQ(0, forced.status) << forced.err;
    EXPECT_EQ(bytes_of("new"), read_file(dir.file("a.txt")));
}

TEST_F(VskTest, VerifyPassesAGoodArchiveAndNamesEachProblem) {
    const std::vector<PakSourceEntry> entries = {
        {"s.txt", "", bytes_of("stored"), PackMethod::Stored},
        {"l.txt", "", text_bytes(4000), PackMethod::Lzw},
        {"z.txt", "", text_bytes(4000), PackMethod::Zlib},
    };
    const std::string name = make_archive(entries);
    const VskRun good = vsk(dir, {"verify", name});
    EXPECT_EQ(0, good.status) << good.err;
    EXPECT_EQ("", good.err);

    const std::vector<uint8_t> bytes = read_file(dir.file(name));
    const uint32_t l_offset = 64 + 64 + 7 + 6; // after s.txt's header, texts and data
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* entry; // named in the report
    };
    std::vector<Damage> damages;
    {
        std::vector<uint8_t> b = bytes;
        b[64 + 12] = 0; // s.txt: no method
        damages.push_back({"no method", b, "s.txt"});
    }
    {
        std::vector<uint8_t> b = bytes;
        b[l_offset + 4] += 1; // l.txt: directory size above the stream's
        damages.push_back({"lzw size", b, "l.txt"});
    }
    {
        std::vector<uint8_t> b = bytes;
        b[l_offset + 4] -= 1; // l.txt: stream announces more than the directory
        damages.push_back({"lzw announces more", b, "l.txt"});
    }
    {
        std::vector<uint8_t> b = bytes;
        b.push_back(0); // a stray byte after the last entry
        damages.push_back({"trailing byte", b, nullptr});
    }
    {
        std::vector<uint8_t> b = bytes;
        b.pop_back(); // the last entry no longer fits
        damages.push_back({"truncated", b, nullptr});
    }
    {
        std::vector<uint8_t> b = bytes;
        b[20] = 4; // one entry more than the file holds
        damages.push_back({"count", b, nullptr});
    }
    for (const Damage& d : damages) {
        write_file(dir.file("bad.vsk"), d.bytes);
        const VskRun run = vsk(dir, {"verify", "bad.vsk"});
        EXPECT_EQ(1, run.status) << d.what;
        EXPECT_GE(lines_in(run.err), 2) << d.what << ": " << run.err;
        EXPECT_NE(std::string::npos, run.err.find("bad.vsk")) << d.what;
        if (d.entry) {
            EXPECT_NE(std::string::npos, run.err.find(d.entry)) << d.what << ": " << run.err;
        }
    }
}

TEST_F(VskTest, PackIsReproducibleWithSourceDateEpoch) {
    write_file(dir.file("a.txt"), text_bytes(10000));
    ASSERT_EQ(0, vsk(dir, {"pack", "-o", "one.vsk", "a.txt"}, "994204800").status);
    ASSERT_EQ(0, vsk(dir, {"pack", "-o", "two.vsk", "a.txt"}, "994204800").status);
    const std::vector<uint8_t> one = read_file(dir.file("one.vsk"));
    EXPECT_EQ(one, read_file(dir.file("two.vsk")));
    const std::vector<uint8_t> july_4th_2001 = {0xD1, 0x07, 6, 4};
    EXPECT_EQ(july_4th_2001, std::vector<uint8_t>(one.begin() + 12, one.begin() + 16));
    EXPECT_EQ(july_4th_2001, std::vector<uint8_t>(one.begin() + 64 + 16, one.begin() + 64 + 20));

    const VskRun bad = vsk(dir, {"pack", "-o", "three.vsk", "a.txt"}, "yesterday");
    EXPECT_EQ(1, bad.status);
    EXPECT_FALSE(file_exists(dir.file("three.vsk")));
}

TEST_F(VskTest, PackRefusesMissingFilesAndRepeatedNames) {
    write_file(dir.file("a.txt"), std::string("a"));
    ASSERT_EQ(0, mkdir(dir.file("sub").c_str(), 0755));
    write_file(dir.file("sub/a.txt"), std::string("other a"));
    const VskRun repeated = vsk(dir, {"pack", "-o", "out.vsk", "a.txt", "sub/a.txt"});
    EXPECT_EQ(1, repeated.status);
    EXPECT_NE(std::string::npos, repeated.err.find("a.txt"));
    const VskRun missing = vsk(dir, {"pack", "-o", "out.vsk", "a.txt", "nothere.txt"});
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(std::string::npos, missing.err.find("nothere.txt"));
    EXPECT_FALSE(file_exists(dir.file("out.vsk")));
}

// The writer tarnholm-make shares: a link is written through, the mode is kept, and a target
// that cannot be written is refused before the files are read.
TEST_F(VskTest, PackWritesThroughALinkKeepsTheModeAndRefusesAFolderFirst) {
    write_file(dir.file("a.txt"), std::string("a"));
    write_file(dir.file("real.vsk"), std::string("old"));
    chmod(dir.file("real.vsk").c_str(), 0600);
    ASSERT_EQ(0, symlink("real.vsk", dir.file("link.vsk").c_str()));
    const VskRun linked = vsk(dir, {"pack", "-o", "link.vsk", "a.txt"});
    EXPECT_EQ(0, linked.status) << linked.err;
    struct stat info {};
    ASSERT_EQ(0, lstat(dir.file("link.vsk").c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(0, stat(dir.file("real.vsk").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);
    EXPECT_EQ(text_of(read_file(dir.file("real.vsk"))).substr(0, 8), "[VESSKO]");

    ASSERT_EQ(0, mkdir(dir.file("sub").c_str(), 0755));
    const VskRun folder = vsk(dir, {"pack", "-o", "sub", "nothere.txt"});
    EXPECT_EQ(1, folder.status);
    EXPECT_EQ("vsk: sub: cannot replace a folder (Is a directory)\n", folder.err);
}

TEST_F(VskTest, ReadingCommandsLeaveTheArchiveAsItWas) {
    const std::string name = make_archive({{"a.txt", "", bytes_of("aaa"), PackMethod::Stored}});
    const std::vector<uint8_t> before = read_file(dir.file(name));
    EXPECT_EQ(0, vsk(dir, {"list", name}).status);
    EXPECT_EQ(0, vsk(dir, {"cat", name, "a.txt"}).status);
    EXPECT_EQ(0, vsk(dir, {"verify", name}).status);
    EXPECT_EQ(0, vsk(dir, {"extract", name, "out"}).status);
    EXPECT_EQ(before, read_file(dir.file(name)));
}

} // namespace
