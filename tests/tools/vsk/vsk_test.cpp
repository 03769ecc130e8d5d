// The archive tool run as a program, as a user would run it.
#include "platform/utf8_path.h"
#include "tests/support/byte_fixtures.h"
#include "tests/support/test_support.h"
#include "tools/pak_writer/pak_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs vsk with args in folder cwd; source_date_epoch, when given, is set for it.
ProgramRun vsk(const TempDir& cwd, const std::vector<std::string>& args,
               const char* source_date_epoch = nullptr) {
    // The date is set just before the run and handed back as nullptr right after it, so a date
    // given to one call does not reach the next. Calls that give no date pass nullptr here too.
    set_env("SOURCE_DATE_EPOCH", source_date_epoch);
    ProgramRun run = run_program(VSK_PATH, args, cwd.path());
    set_env("SOURCE_DATE_EPOCH", nullptr);
    return run;
}

// Copies byte for byte by length, not up to a zero byte, so cat's output can be compared for
// binary files as well.
std::string text_of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Counts newline characters, so "a\nb" is 1 and a last line without its newline is not counted. A
// test that expects one line of error therefore also expects it to be ended.
int lines_in(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The same length gives the same bytes on every call, so a test can pack text_bytes(3000) and call
// it again for the expected result. The repeating lines leave the packing methods something to
// shrink.
std::vector<uint8_t> text_bytes(size_t length) {
    std::string text;
    for (int i = 0; text.size() < length; ++i)
        text += "Line " + std::to_string(i % 97) + " of the Tarnholm 2001 party report.\n";
    // The loop stops only once the text is at least long enough, so the last line usually runs
    // over and is cut here, perhaps in its middle.
    text.resize(length);
    return bytes_of(text);
}

constexpr PakDate DATE{2001, 6, 14};

// googletest builds a new fixture object for each test, so every test starts with its own dir and
// no archive from another.
class VskTest : public testing::Test {
protected:
    // An archive in the test folder made by the writer.
    std::string make_archive(const std::vector<PakSourceEntry>& entries,
                             const std::string& name = "a.vsk") {
        // Returns the bare name, not the full path: vsk runs inside dir, so the name works as its
        // argument and is what its messages repeat. The test's own reads and writes need
        // dir.file(name).
        write_file(dir.file(name), pak_build_archive(entries, DATE));
        return name;
    }

    TempDir dir;
};

TEST_F(VskTest, HelpAndUsageErrors) {
    const ProgramRun help = vsk(dir, {"--help"});
    EXPECT_EQ(0, help.status);
    for (const char* command : {"list", "cat", "extract", "pack", "verify"}) {
        EXPECT_NE(std::string::npos, help.out.find(std::string("vsk ") + command)) << command;
        const ProgramRun one = vsk(dir, {command, "--help"});
        EXPECT_EQ(0, one.status) << command;
        // Position 0 means that the help of a command must begin with its usage line; the general
        // help above only has to contain each command somewhere.
        EXPECT_EQ(0u, one.out.find(std::string("usage: vsk ") + command)) << command;
    }
    // None of the archives or files named here exist. Status 2 thus shows that the arguments are
    // judged first: pack with a good command line and a missing file ends with 1 instead.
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
        const ProgramRun run = vsk(dir, args);
        EXPECT_EQ(2, run.status) << testing::PrintToString(args);
        EXPECT_NE("", run.err) << testing::PrintToString(args);
    }
    // Two of the pack lines name out.vsk as their target, and neither may leave a file there.
    EXPECT_FALSE(file_exists(dir.file("out.vsk")));
}

TEST_F(VskTest, PackThenCatGivesBackEveryFileWithEachMethod) {
    // The contents cover different cases for a packer: text that repeats, noise that hardly
    // shrinks, no bytes at all, a very long run of one value, and a single byte.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"report.txt", text_bytes(200000)},
        {"noise.bin", random_bytes(70000, 1)},
        {"empty.bin", {}},
        {"zeros.bin", std::vector<uint8_t>(1500000, 0)},
        {"one.bin", {0x7f}},
    };
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("in")));
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        write_file(dir.file("in/" + name), bytes);
        paths.push_back("in/" + name);
    }
    for (const char* method : {"stored", "lzw", "zlib", "best"}) {
        // The target is the same for all four methods, so every pack after the first also has to
        // replace an existing archive.
        std::vector<std::string> args = {"pack", "-m", method, "-o", "out.vsk"};
        args.insert(args.end(), paths.begin(), paths.end());
        const ProgramRun pack = vsk(dir, args);
        ASSERT_EQ(0, pack.status) << method << pack.err;
        for (const auto& [name, bytes] : files) {
            const ProgramRun cat = vsk(dir, {"cat", "out.vsk", name});
            EXPECT_EQ(0, cat.status) << method << " " << name << cat.err;
            // Compared inside EXPECT_TRUE so that a mismatch prints the method and name, not up to
            // 1,500,000 bytes from each side.
            EXPECT_TRUE(cat.out == text_of(bytes)) << method << " " << name;
        }
        const ProgramRun list = vsk(dir, {"list", "out.vsk"});
        ASSERT_EQ(0, list.status);
        EXPECT_EQ(static_cast<int>(files.size()), lines_in(list.out));
        // A method asked for by name must be used for every entry, even empty.bin and noise.bin,
        // where packing gains nothing. For best the test expects no particular method.
        if (std::string(method) != "best") {
            // Here at is the start of a line, and the method must stand exactly there, followed by
            // a tab. After the last newline at equals the size of the output and the loop ends.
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
    // The first entry's header follows the 64-byte archive header directly, so 64 + 12 falls in
    // the method field of b.txt. Sizes and texts stay as they were, and the entries after it can
    // still be found.
    std::vector<uint8_t> bytes = read_file(dir.file(name));
    bytes[64 + 12] = 8; // b.txt: no method bit
    write_file(dir.file(name), bytes);
    // The packed size is read from the archive's directory because it depends on what zlib makes
    // of the text. Entry 1 is a.txt, the second one given to the writer.
    PakArchive archive;
    ASSERT_TRUE(archive.open_existing(dir.file(name).c_str()));
    const uint32_t zlib_size = archive.directory()->at(1)->packed_size;

    const ProgramRun list = vsk(dir, {"list", name});
    EXPECT_EQ(0, list.status);
    // The entries come as b, a, c, so nothing is sorted. The entry with no usable method keeps its
    // sizes and its place, and list still ends with 0.
    EXPECT_EQ("unreadable\t3\t3\tb.txt\n"
              "zlib\t" +
                  std::to_string(zlib_size) +
                  "\t5000\ta.txt\n"
                  "stored\t3\t3\tc.txt\n",
              unix_lines(list.out));
}

TEST_F(VskTest, ListOfAShortenedDirectoryShowsWhatIsThereAndSaysWhy) {
    const std::string name = make_archive({{"a.txt", "", bytes_of("aaa"), PackMethod::Stored},
                                           {"b.txt", "", bytes_of("bbb"), PackMethod::Stored}});
    std::vector<uint8_t> bytes = read_file(dir.file(name));
    // The last byte of the file is the last of b.txt's three data bytes. The count in the archive
    // header still says two entries, hence the "1 of 2" expected below.
    bytes.resize(bytes.size() - 1); // b.txt no longer fits
    write_file(dir.file(name), bytes);
    const ProgramRun list = vsk(dir, {"list", name});
    // For list a shortened directory is only worth a message, not a failure; verify ends with 1
    // for the same kind of damage.
    EXPECT_EQ(0, list.status);
    EXPECT_EQ("stored\t3\t3\ta.txt\n", unix_lines(list.out));
    EXPECT_EQ(1, lines_in(list.err));
    EXPECT_NE(std::string::npos, list.err.find("1 of 2")) << list.err;
}

TEST_F(VskTest, CatReportsAMissingOrUnreadableEntry) {
    const std::string name = make_archive({{"b.txt", "", bytes_of("bbb"), PackMethod::Stored}});
    // The archive holds b.txt, so asking for B.txt also shows that names are matched with their
    // case, on every system.
    const ProgramRun missing = vsk(dir, {"cat", name, "B.txt"});
    EXPECT_EQ(1, missing.status);
    EXPECT_EQ("", missing.out);
    EXPECT_EQ(1, lines_in(missing.err));
    EXPECT_NE(std::string::npos, missing.err.find(name));
    EXPECT_NE(std::string::npos, missing.err.find("B.txt"));

    std::vector<uint8_t> bytes = read_file(dir.file(name));
    // This is the low byte of the size, so 3 becomes 200. The whole file has 64 + 64 + 7 + 3 = 138
    // bytes, and a stored entry needs all its bytes to be there.
    bytes[64 + 4] = 200; // unpacked_size past the end of the file
    write_file(dir.file(name), bytes);
    const ProgramRun unreadable = vsk(dir, {"cat", name, "b.txt"});
    EXPECT_EQ(1, unreadable.status);
    EXPECT_EQ("", unreadable.out);
    EXPECT_EQ(1, lines_in(unreadable.err));
    EXPECT_NE(std::string::npos, unreadable.err.find("b.txt"));
}

TEST_F(VskTest, ArchivesThatCannotBeOpenedGiveOneLineWhy) {
    // With no entries the archive is its 64-byte header alone, so the 63 bytes kept for short.vsk
    // are one too few.
    std::vector<uint8_t> good = pak_build_archive({}, DATE);
    std::vector<uint8_t> bad_magic = good;
    // The file begins with [VESSKO], so this turns only the V at index 1 into a small letter: the
    // comparison has to respect case. Byte 8, changed below, is the first after those eight
    // characters and belongs to the version.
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
            const ProgramRun run = vsk(dir, args);
            EXPECT_NE(0, run.status) << args[0] << " " << name;
            EXPECT_EQ(1, lines_in(run.err)) << args[0] << " " << name << ": " << run.err;
            // The message must start with the program and the archive as it was typed, whichever
            // command met the problem.
            EXPECT_EQ(0u, run.err.find(std::string("vsk: ") + name + ": ")) << run.err;
        }
    }
    // Trying to open an archive must not create it, nor alter a file that turns out not to be one.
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
    // Five of the seven names are refused, which gives status 1 and five lines. Any separator is
    // enough, so sub/dir.txt is refused although it would stay inside out, and the backslash
    // counts on every system.
    const ProgramRun run = vsk(dir, {"extract", name, "out"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(5, lines_in(run.err)) << run.err;
    for (const char* refused : {"../escape.txt", "/tmp/absolute.txt", "sub/dir.txt"})
        EXPECT_NE(std::string::npos, run.err.find(refused)) << run.err;
    EXPECT_EQ(bytes_of("good"), read_file(dir.file("out/good.txt")));
    // packed.txt comes after all the refused entries, so this also shows that a refusal does not
    // end the run.
    EXPECT_EQ(text_bytes(3000), read_file(dir.file("out/packed.txt")));
    // Seen from out, ../escape.txt would land in the test folder itself, so that is where to look
    // for it.
    EXPECT_FALSE(file_exists(dir.file("escape.txt")));
    EXPECT_FALSE(file_exists("/tmp/absolute.txt"));
    EXPECT_FALSE(file_exists(dir.file("out/sub")));
}

// Names that Windows reserves or changes are refused on every system, each with one line
// that names the entry, and nothing is written for them; every other entry is still written,
// and the run ends with status 1.
TEST_F(VskTest, ExtractRefusesTheNamesWindowsReserves) {
    // Device names count in any case and with any extension: aux.tar.gz is judged by what precedes
    // its first dot, and the space in "nul .txt" does not help. The bytes c2 b9 are a superscript
    // one in UTF-8, which Windows takes as a digit after COM.
    const std::vector<std::string> refused = {
        "CON",        "con",       "NUL.txt",
        "aux.tar.gz", "Com1",      "LPT9.log",
        "COM0",       "lpt0",      "com\xc2\xb9.txt",
        "CONIN$",     "conout$.x", "nul .txt",
        "PRN",        "trailing.", "trailing ",
        "a:b",        "a<b",       "a>b",
        "a\"b",       "a|b",       "a?b",
        "a*b",        "tab\there", "line\nbreak",
        "\x01x",
    };
    // Near misses that must pass: a longer word, two digits after COM, no digit after LPT, a dot
    // in front or in the middle, and letters outside ASCII.
    const std::vector<std::string> kept = {
        "CONSOLE.txt",
        "COM10",
        "LPT",
        "auxiliary.txt",
        "nul_x",
        ".hidden",
        "a.b.c",
        "Zo\xc3\xab \xce\xa0\xce\xac\xcf\x81\xcf\x84\xce\xb9 \xe7\xa5\xad\xe3\x82\x8a.txt",
    };
    std::vector<PakSourceEntry> entries;
    for (const std::string& name : refused)
        entries.push_back({name, "", bytes_of("refused"), PackMethod::Stored});
    for (const std::string& name : kept)
        entries.push_back({name, "", bytes_of(name), PackMethod::Zlib});
    const std::string name = make_archive(entries);

    const ProgramRun run = vsk(dir, {"extract", name, "out"});
    EXPECT_EQ(1, run.status);
    // One of the names holds a newline. Printed as it is, it would split its message in two and
    // make this count one too high.
    EXPECT_EQ(static_cast<int>(refused.size()), lines_in(run.err)) << run.err;
    for (std::string entry : refused) {
        // Control characters are expected as question marks, so "tab\there" is reported as
        // tab?here. Without the cast, bytes of UTF-8 letters would be negative where char is
        // signed and would be replaced too. The loop takes each name by value because it changes
        // it.
        for (char& c : entry)
            c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        EXPECT_NE(std::string::npos, run.err.find("entry '" + entry + "' refused")) << entry;
    }
    // A folder is listed in no fixed order, so the names are compared as sets. Equality also rules
    // out any extra file, such as a refused name written in a changed form.
    std::set<std::string> written;
    for (const auto& file : std::filesystem::directory_iterator(utf8_path(dir.file("out"))))
        written.insert(utf8_name(file.path().filename()));
    EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()), written);
    // Each kept entry holds its own name as its content, so data written under the wrong name
    // would show.
    for (const std::string& entry : kept)
        EXPECT_EQ(bytes_of(entry), read_file(dir.file("out/" + entry))) << entry;
}

TEST_F(VskTest, ExtractKeepsExistingFilesUnlessForced) {
    const std::string name = make_archive({{"a.txt", "", bytes_of("new"), PackMethod::Zlib},
                                           {"b.txt", "", bytes_of("bee"), PackMethod::Stored}});
    write_file(dir.file("a.txt"), std::string("old"));
    // Without a folder argument the files go to the current one, where a.txt already stands. It is
    // kept and gives status 1, but b.txt is still written.
    const ProgramRun kept = vsk(dir, {"extract", name});
    EXPECT_EQ(1, kept.status);
    EXPECT_NE(std::string::npos, kept.err.find("--force")) << kept.err;
    EXPECT_EQ(bytes_of("old"), read_file(dir.file("a.txt")));
    EXPECT_EQ(bytes_of("bee"), read_file(dir.file("b.txt")));

    // By now b.txt exists as well, from the run above, so --force has to replace both files to end
    // with 0.
    const ProgramRun forced = vsk(dir, {"extract", "--force", name, "."});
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
    const ProgramRun good = vsk(dir, {"verify", name});
    EXPECT_EQ(0, good.status) << good.err;
    EXPECT_EQ("", good.err);

    // Each case below changes its own copy of these good bytes, so every archive has exactly one
    // kind of damage.
    const std::vector<uint8_t> bytes = read_file(dir.file(name));
    // The texts are "s.txt" and an empty one, each with a closing zero: 5 + 1 + 0 + 1 = 7. The
    // data "stored" is 6 bytes, so l.txt's header begins at 141. Changing the first entry above
    // moves this offset.
    const uint32_t l_offset = 64 + 64 + 7 + 6; // after s.txt's header, texts and data
    // A null entry marks damage to the archive as a whole, for which no entry name is looked for
    // in the report.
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
        // 4000 is 0x0FA0, so its low byte goes from A0 to A1 with no carry and the directory says
        // 4001. The same byte lowered in the next case gives 3999.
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
        // Byte 20 is the low byte of the entry count in the archive header, which was 3.
        b[20] = 4; // one entry more than the file holds
        damages.push_back({"count", b, nullptr});
    }
    for (const Damage& d : damages) {
        write_file(dir.file("bad.vsk"), d.bytes);
        const ProgramRun run = vsk(dir, {"verify", "bad.vsk"});
        EXPECT_EQ(1, run.status) << d.what;
        // A damaged archive that can still be opened gives at least two lines, unlike one that
        // cannot be opened, which gives exactly one.
        EXPECT_GE(lines_in(run.err), 2) << d.what << ": " << run.err;
        EXPECT_NE(std::string::npos, run.err.find("bad.vsk")) << d.what;
        if (d.entry) {
            EXPECT_NE(std::string::npos, run.err.find(d.entry)) << d.what << ": " << run.err;
        }
    }
}

TEST_F(VskTest, PackIsReproducibleWithSourceDateEpoch) {
    write_file(dir.file("a.txt"), text_bytes(10000));
    // 994204800 seconds after the start of 1970 is 11507 whole days: midnight UTC on 4 July 2001.
    ASSERT_EQ(0, vsk(dir, {"pack", "-o", "one.vsk", "a.txt"}, "994204800").status);
    ASSERT_EQ(0, vsk(dir, {"pack", "-o", "two.vsk", "a.txt"}, "994204800").status);
    const std::vector<uint8_t> one = read_file(dir.file("one.vsk"));
    EXPECT_EQ(one, read_file(dir.file("two.vsk")));
    // The year is stored low byte first, 0x07D1 = 2001, and the month counts from 0, so July is 6.
    // The same four bytes stand at 12 in the archive header and at 16 in the entry's header.
    const std::vector<uint8_t> july_4th_2001 = {0xD1, 0x07, 6, 4};
    EXPECT_EQ(july_4th_2001, std::vector<uint8_t>(one.begin() + 12, one.begin() + 16));
    EXPECT_EQ(july_4th_2001, std::vector<uint8_t>(one.begin() + 64 + 16, one.begin() + 64 + 20));

    // A value that is not a number stops the pack with status 1; it is not passed over in favour
    // of another date.
    const ProgramRun bad = vsk(dir, {"pack", "-o", "three.vsk", "a.txt"}, "yesterday");
    EXPECT_EQ(1, bad.status);
    EXPECT_FALSE(file_exists(dir.file("three.vsk")));
}

TEST_F(VskTest, PackRefusesMissingFilesAndRepeatedNames) {
    write_file(dir.file("a.txt"), std::string("a"));
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub")));
    write_file(dir.file("sub/a.txt"), std::string("other a"));
    // Both files would become the entry a.txt, since the folder is dropped from the name.
    const ProgramRun repeated = vsk(dir, {"pack", "-o", "out.vsk", "a.txt", "sub/a.txt"});
    EXPECT_EQ(1, repeated.status);
    EXPECT_NE(std::string::npos, repeated.err.find("a.txt"));
    const ProgramRun missing = vsk(dir, {"pack", "-o", "out.vsk", "a.txt", "nothere.txt"});
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(std::string::npos, missing.err.find("nothere.txt"));
    // Checked after both runs: a readable a.txt on the command line does not lead to an archive
    // with only part of the files.
    EXPECT_FALSE(file_exists(dir.file("out.vsk")));
}

// A backslash separates folders in a file's name as a slash does: the entry is named by what
// follows the last one, as on every system. (On Windows the file is a.txt in the folder sub;
// elsewhere it is the file whose name holds the backslash.)
TEST_F(VskTest, PackNamesAnEntryByWhatFollowsTheLastSeparatorOfEitherKind) {
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub")));
    write_file(dir.file("sub\\a.txt"), std::string("back"));
    write_file(dir.file("sub/b.txt"), std::string("slash"));
    ASSERT_EQ(0, vsk(dir, {"pack", "-o", "out.vsk", "sub\\a.txt", "sub/b.txt"}).status);
    const ProgramRun list = vsk(dir, {"list", "out.vsk"});
    // The entries follow the order of the arguments. No method was given, and files this small
    // come out as stored.
    EXPECT_EQ("stored\t4\t4\ta.txt\nstored\t5\t5\tb.txt\n", unix_lines(list.out));
}

// The writer tarnholm-make shares: a link is written through and the file's mode is kept.
TEST_F(VskTest, PackWritesThroughALinkAndKeepsTheMode) {
    namespace fs = std::filesystem;
    write_file(dir.file("a.txt"), std::string("a"));
    write_file(dir.file("real.vsk"), std::string("old"));
    fs::permissions(dir.file("real.vsk"), fs::perms::owner_read | fs::perms::owner_write);
    // The link's target is relative, so it is resolved from the folder the link is in and leads to
    // real.vsk beside it.
    fs::create_symlink("real.vsk", dir.file("link.vsk"));
    const ProgramRun linked = vsk(dir, {"pack", "-o", "link.vsk", "a.txt"});
    EXPECT_EQ(0, linked.status) << linked.err;
    // Putting a new file in place of link.vsk would fail here, and real.vsk would still hold
    // "old".
    EXPECT_TRUE(fs::is_symlink(dir.file("link.vsk")));
    // Read and write for the owner alone is narrower than what a new file commonly gets, so a
    // target made afresh without copying the mode would show.
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(dir.file("real.vsk")).permissions());
    EXPECT_EQ(text_of(read_file(dir.file("real.vsk"))).substr(0, 8), "[VESSKO]");
}

// A target that cannot be written is refused before the files are read.
TEST_F(VskTest, PackRefusesAFolderAsItsArchiveFirst) {
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub")));
    // Both arguments are wrong, the target being a folder and the input missing. Only the folder
    // may be reported, which shows the order of the checks.
    const ProgramRun folder = vsk(dir, {"pack", "-o", "sub", "nothere.txt"});
    EXPECT_EQ(1, folder.status);
    EXPECT_EQ("vsk: sub: cannot replace a folder (Is a directory)\n", unix_lines(folder.err));
}

TEST_F(VskTest, ReadingCommandsLeaveTheArchiveAsItWas) {
    const std::string name = make_archive({{"a.txt", "", bytes_of("aaa"), PackMethod::Stored}});
    // The whole file is compared, so even a changed byte in a header would show. Extract writes to
    // out, away from the archive.
    const std::vector<uint8_t> before = read_file(dir.file(name));
    EXPECT_EQ(0, vsk(dir, {"list", name}).status);
    EXPECT_EQ(0, vsk(dir, {"cat", name, "a.txt"}).status);
    EXPECT_EQ(0, vsk(dir, {"verify", name}).status);
    EXPECT_EQ(0, vsk(dir, {"extract", name, "out"}).status);
    EXPECT_EQ(before, read_file(dir.file(name)));
}

} // namespace
