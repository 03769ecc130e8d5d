// vsk: lists, prints, extracts, packs and verifies Vessko archives. Reading commands open an
// archive read-only through the viewer's own reader, so they see exactly what it sees.
#include "pak/lzw.h"
#include "pak/pak.h"
#include "platform/file_io.h"
#include "tools/file_bytes/file_bytes.h"
#include "tools/pak_writer/pak_writer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Commands report success as 0 and failure at run time as 1, so a script can tell a mistyped
// command line (2) from an archive or file that failed. main returns it for a missing or unknown
// command, usage_error for a command's bad arguments.
constexpr int EXIT_USAGE = 2;

// Each usage text serves three places: the command's --help, its usage errors and the general
// help. They are written with fputs or "%s" and nothing added after them, so each must end in its
// own newline.
const char* const USAGE_LIST = "usage: vsk list ARCHIVE\n"
                               "  One line per entry, in the archive's order: storage method\n"
                               "  (stored, lzw, zlib or unreadable), packed size, unpacked size\n"
                               "  and name, separated by tabs.\n";
const char* const USAGE_CAT = "usage: vsk cat ARCHIVE NAME\n"
                              "  Writes the entry's bytes to standard output.\n";
const char* const USAGE_EXTRACT =
    "usage: vsk extract [--force] ARCHIVE [DIR]\n"
    "  Writes every readable entry into DIR (default: the current folder) under its name.\n"
    "  Existing files are kept unless --force is given. A name that would leave DIR or that\n"
    "  Windows reserves (CON, NUL, COM1, ..., a name ending in a dot or a space, one with\n"
    "  : < > \" | ? * or a control character) is refused with a line that names the entry;\n"
    "  the other entries are still written, and the status is then 1.\n";
const char* const USAGE_PACK =
    "usage: vsk pack [-m stored|lzw|zlib|best] -o ARCHIVE FILE...\n"
    "  Writes a new archive with one entry per file, named by the file's base name (what\n"
    "  follows the last / or \\) and dated today in UTC (or at SOURCE_DATE_EPOCH when set).\n"
    "  The method defaults to best, the smallest of the three for each entry.\n";
const char* const USAGE_VERIFY =
    "usage: vsk verify ARCHIVE\n"
    "  Reads every entry and checks the directory against the file; prints a line per\n"
    "  problem and exits with status 1 when there is any.\n";

void print_help(FILE* out) {
    std::fputs("usage: vsk COMMAND [ARGUMENTS]\n"
               "Lists, prints, extracts, packs and verifies Vessko archives (.vsk).\n\n",
               out);
    // A new command needs its text added here as well as its row in main's table; nothing ties the
    // two lists together.
    for (const char* usage : {USAGE_LIST, USAGE_CAT, USAGE_EXTRACT, USAGE_PACK, USAGE_VERIFY})
        std::fputs(usage, out);
    std::fputs("\nEach command takes --help. Exit status: 0 success, 1 failure, 2 usage error.\n",
               out);
}

// Gives back the exit status so that a caller can report and leave in one return statement. The
// message is used only during the call, which is why callers may pass c_str() of a temporary
// string.
int usage_error(const char* message, const char* usage) {
    std::fprintf(stderr, "vsk: %s\n%s", message, usage);
    return EXIT_USAGE;
}

bool is_help(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// Arguments after the command: --help answers at once; other options are the caller's.
bool wants_help(int argc, char** argv) {
    // Looks at all the arguments, not just the first, and the commands call it before counting
    // operands. So "vsk cat --help" prints the usage instead of complaining about a missing
    // archive.
    for (int i = 0; i < argc; ++i) {
        if (is_help(argv[i]))
            return true;
    }
    return false;
}

// Opens an existing archive read-only; false after a one-line message saying why.
bool open_archive(PakArchive* archive, const char* path) {
    // The fallback reason, printed when open_existing fails without setting one of its own.
    const char* why = "cannot be opened";
    if (archive->open_existing(path, &why))
        return true;
    std::fprintf(stderr, "vsk: %s: %s\n", path, why);
    return false;
}

// False with errno set when the bytes do not all reach the stream's file.
bool write_all(FILE* stream, const uint8_t* bytes, size_t length) {
    // fwrite may only fill the stream's buffer, so the flush is part of the test: a full disk or
    // closed pipe may not show before it. A length of 0 succeeds, since fwrite then returns 0.
    return std::fwrite(bytes, 1, length, stream) == length && std::fflush(stream) == 0;
}

// ---- list ----

int command_list(int argc, char** argv) {
    if (wants_help(argc, argv)) {
        std::fputs(USAGE_LIST, stdout);
        return 0;
    }
    // main has already removed the program and command names, so argv[0] is the archive and argc
    // counts operands only.
    if (argc != 1)
        return usage_error("list takes one archive", USAGE_LIST);
    PakArchive archive;
    if (!open_archive(&archive, argv[0]))
        return 1;
    const PakEntryList& entries = *archive.directory();
    for (int i = 0; i < entries.size(); ++i) {
        const PakEntry& e = *entries.at(i);
        std::printf("%s\t%u\t%u\t%s\n", pak_method_name(e.flags), e.packed_size, e.unpacked_size,
                    e.name);
    }
    // The viewer sees the same shortened directory; say so without failing the listing.
    if (const char* why = archive.directory_problem())
        std::fprintf(stderr, "vsk: %s: only %d of %d entries listed: entry %d: %s\n", argv[0],
                     entries.size(), archive.archive_header().entry_count, entries.size(), why);
    // Output is buffered, so a failed write may first surface here; without this check a listing
    // cut short by a full disk could still exit with 0.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vsk: writing standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// ---- cat ----

int command_cat(int argc, char** argv) {
    if (wants_help(argc, argv)) {
        std::fputs(USAGE_CAT, stdout);
        return 0;
    }
    if (argc != 2)
        return usage_error("cat takes an archive and an entry name", USAGE_CAT);
    const char* path = argv[0];
    const char* name = argv[1];
    PakArchive archive;
    if (!open_archive(&archive, path))
        return 1;
    const int index = archive.find(name);
    // A negative index means the name is absent; it must be ruled out before the index reaches
    // read_entry or at().
    if (index < 0) {
        std::fprintf(stderr, "vsk: %s: no entry named '%s'\n", path, name);
        return 1;
    }
    const char* why = "";
    ByteBuffer bytes = archive.read_entry(index, &why);
    // Failure is judged by the null buffer, not by the size, and why then holds the reason.
    // Nothing has gone to standard output yet, so an unreadable entry leaves it empty.
    if (!bytes) {
        std::fprintf(stderr, "vsk: %s: entry '%s' cannot be read: %s\n", path, name, why);
        return 1;
    }
    // Must come before the first byte is written: in Windows' text mode each 0x0a byte would go
    // out as 0x0d 0x0a and corrupt binary entries.
    file_stdout_binary();
    if (!write_all(stdout, bytes.get(), archive.directory()->at(index)->unpacked_size)) {
        std::fprintf(stderr, "vsk: writing standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// ---- extract ----

// A name that stays inside the target folder: a plain file name, no separators of either
// system, not "." or "..".
bool stays_inside(const char* name) {
    // Only the whole names "." and ".." are refused, so "..a" passes while "../a" and "..\a" fail
    // on their separators. The test for an empty name also serves windows_refusal, which reads the
    // last character.
    return name[0] != '\0' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           !std::strchr(name, '/') && !std::strchr(name, '\\');
}

// Whether the letters of a name's stem, up to its first dot and without the spaces before the
// dot, are one of Windows' device names (CON, NUL, COM1, ...), in any case. The digit of COM
// and LPT may also be a superscript one, written in UTF-8 (U+00B9, U+00B2, U+00B3).
bool is_device_name(const char* name) {
    static const char* const DEVICES[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    // Without a dot strcspn gives the full length, so the stem is the whole name. For "com1 .txt"
    // the stem is "com1 ", then "com1" once the space is erased, then "COM1", which is refused.
    std::string stem(name, std::strcspn(name, "."));
    // For a stem of spaces alone, or an empty one, find_last_not_of returns npos; adding 1 wraps
    // to 0 and the whole stem is erased.
    stem.erase(stem.find_last_not_of(' ') + 1);
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The whole stem must match, so "CON.txt" is a device while "CONSOLE.txt" is not.
    for (const char* device : DEVICES)
        if (stem == device)
            return true;
    if (stem.rfind("COM", 0) != 0 && stem.rfind("LPT", 0) != 0)
        return false;
    // The prefix test above guarantees at least three characters, so substr cannot throw. "COM"
    // alone leaves an empty string and "COM10" leaves "10"; neither is a device name. The
    // superscript digits take two bytes each in UTF-8, hence the comparison as strings.
    const std::string digit = stem.substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" ||
           digit == "\xc2\xb2" || digit == "\xc2\xb3";
}

// Why Windows would not make a file of this name in a folder, or give it another meaning;
// null when it would make it as it is. Refused on every system, so that an archive extracts
// the same everywhere.
const char* windows_refusal(const char* name) {
    // Tested before the single characters, so a name with several faults is reported as a device.
    // One reason is enough, since the entry is refused either way.
    if (is_device_name(name))
        return "Windows reserves it for a device";
    // The name must not be empty, or length - 1 would wrap around. extract_entry ensures this by
    // calling stays_inside first.
    const size_t length = std::strlen(name);
    if (name[length - 1] == '.' || name[length - 1] == ' ')
        return "Windows drops a dot or space at the end of a name";
    // The loop must stop before the terminating zero, because strchr would find that zero in the
    // list and refuse every name. The cast to unsigned keeps UTF-8 bytes from 0x80 up from
    // counting as negative, and so as control characters, where char is signed.
    for (const char* c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20)
            return "it holds a control character";
        if (std::strchr(":<>\"|?*", *c))
            return "it holds a character Windows does not allow in a name (: < > \" | ? *)";
    }
    return nullptr;
}

// A name as a message quotes it: control characters become '?', so the line stays one line.
std::string shown_name(const char* name) {
    // Works on a copy for messages only; lookups and the target path keep using the entry's real
    // name. Bytes from 0x80 up stay, so UTF-8 names remain legible.
    std::string shown = name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return shown;
}

// Writes bytes to path as a new file; with force an existing file (or link) is replaced,
// never written through. False with errno set on failure.
bool write_new_file(const std::string& path, const uint8_t* bytes, size_t length, bool force) {
    // Without force nothing is removed, and CreateNew then fails on an existing file, which
    // extract_entry recognises by EEXIST. With force a missing file is no error, as there is
    // simply nothing to replace; any other failure to remove stops before the write.
    if (force && std::remove(path.c_str()) != 0 && errno != ENOENT)
        return false;
    return file_write_bytes(path.c_str(), bytes, length, FileWrite::CreateNew);
}

// Extracts entry index; false after a message when it is not written.
bool extract_entry(PakArchive* archive, int index, const char* path, const std::string& dir,
                   bool force) {
    const PakEntry& entry = *archive->directory()->at(index);
    const std::string name = shown_name(entry.name);
    // find returns the first entry of a name. With "a.txt" at 0 and 3, entry 3 gets 0 back and is
    // skipped; otherwise --force would replace the first entry's file with the later one.
    if (archive->find(entry.name) != index) {
        std::fprintf(stderr, "vsk: %s: entry '%s' skipped: an earlier entry has the same name\n",
                     path, name.c_str());
        // A skipped duplicate counts as success, so it does not turn the command's exit status
        // into 1.
        return true;
    }
    if (!stays_inside(entry.name)) {
        std::fprintf(stderr, "vsk: %s: entry '%s' refused: its name would leave %s\n", path,
                     name.c_str(), dir.c_str());
        return false;
    }
    // Relies on stays_inside having turned away the empty name just above.
    if (const char* why = windows_refusal(entry.name)) {
        std::fprintf(stderr, "vsk: %s: entry '%s' refused: %s\n", path, name.c_str(), why);
        return false;
    }
    const char* why = "";
    // The entry is read and unpacked before the target is touched, so an unreadable entry leaves
    // an existing file in place even with --force.
    ByteBuffer bytes = archive->read_entry(index, &why);
    if (!bytes) {
        std::fprintf(stderr, "vsk: %s: entry '%s' cannot be read: %s\n", path, name.c_str(), why);
        return false;
    }
    const std::string target = dir + "/" + entry.name;
    if (!write_new_file(target, bytes.get(), entry.unpacked_size, force)) {
        // errno still comes from write_new_file; a call put in between could change it and lose
        // both this distinction and the reason printed below.
        if (errno == EEXIST)
            std::fprintf(stderr,
                         "vsk: %s: entry '%s' not extracted: %s exists (--force "
                         "overwrites)\n",
                         path, name.c_str(), target.c_str());
        else
            std::fprintf(stderr, "vsk: %s: entry '%s' not extracted: %s: %s\n", path, name.c_str(),
                         target.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

int command_extract(int argc, char** argv) {
    if (wants_help(argc, argv)) {
        std::fputs(USAGE_EXTRACT, stdout);
        return 0;
    }
    bool force = false;
    std::vector<const char*> operands;
    // Options may stand before, between or after the operands. A lone "-" is taken as an operand,
    // since the option test asks for a second character.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0 || std::strcmp(argv[i], "-f") == 0)
            force = true;
        else if (argv[i][0] == '-' && argv[i][1] != '\0')
            return usage_error((std::string("unknown option ") + argv[i]).c_str(), USAGE_EXTRACT);
        else
            operands.push_back(argv[i]);
    }
    if (operands.empty() || operands.size() > 2)
        return usage_error("extract takes an archive and at most one folder", USAGE_EXTRACT);
    const char* path = operands[0];
    const std::string dir = operands.size() > 1 ? operands[1] : ".";
    PakArchive archive;
    if (!open_archive(&archive, path))
        return 1;
    // Done only after the archive has opened, so a mistyped archive path does not leave a new
    // folder behind. The default "." passes through here too.
    if (!file_make_folder(dir.c_str())) {
        std::fprintf(stderr, "vsk: %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    bool all_written = true;
    // extract_entry stands on the left of && so that it runs for every entry; with the operands
    // swapped, the first failure would stop the extraction of all later ones.
    for (int i = 0; i < archive.directory()->size(); ++i)
        all_written = extract_entry(&archive, i, path, dir, force) && all_written;
    return all_written ? 0 : 1;
}

// ---- pack ----

bool parse_method(const char* text, PackMethod* method) {
    // The one place where method names are mapped. The match is exact and minds case, and *method
    // is left as it was when nothing matches.
    static const struct {
        const char* name;
        PackMethod method;
    } methods[] = {{"stored", PackMethod::Stored},
                   {"lzw", PackMethod::Lzw},
                   {"zlib", PackMethod::Zlib},
                   {"best", PackMethod::Best}};
    for (const auto& m : methods) {
        if (std::strcmp(text, m.name) == 0) {
            *method = m.method;
            return true;
        }
    }
    return false;
}

// The file name at the end of a path, after the last separator of either system: "sub\\a.txt"
// and "sub/a.txt" are both stored as "a.txt", wherever the archive is made.
const char* base_name(const char* path) {
    // The result points into path, so it lives only as long as path does. A path ending in a
    // separator, such as "sub/", gives an empty string, which pack_sources refuses.
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

// Reads the named files into entries; false after a message.
bool pack_sources(const std::vector<const char*>& files, PackMethod method,
                  std::vector<PakSourceEntry>* entries) {
    for (const char* file : files) {
        PakSourceEntry entry{base_name(file), "", {}, method};
        if (entry.name.empty()) {
            std::fprintf(stderr, "vsk: %s: names no file\n", file);
            return false;
        }
        // Base names are compared, so "a/x.txt" and "b/x.txt" clash although they are different
        // files. Packing both would hide the second, because a lookup by name finds the first
        // entry. Names differing only in case are accepted.
        for (const PakSourceEntry& earlier : *entries) {
            if (earlier.name == entry.name) {
                std::fprintf(stderr, "vsk: %s: a file named '%s' is already packed\n", file,
                             entry.name.c_str());
                return false;
            }
        }
        if (!file_read_bytes(file, &entry.bytes)) {
            std::fprintf(stderr, "vsk: %s: %s\n", file, std::strerror(errno));
            return false;
        }
        // The move hands over the file's bytes without copying them; entry must not be used after
        // it.
        entries->push_back(std::move(entry));
    }
    return true;
}

int command_pack(int argc, char** argv) {
    if (wants_help(argc, argv)) {
        std::fputs(USAGE_PACK, stdout);
        return 0;
    }
    PackMethod method = PackMethod::Best;
    const char* output = nullptr;
    std::vector<const char*> files;
    // Options and files may be mixed. When -m or -o is repeated, the last one wins.
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-m") == 0 || std::strcmp(arg, "-o") == 0) {
            if (i + 1 >= argc)
                return usage_error((std::string(arg) + " needs a value").c_str(), USAGE_PACK);
            // Steps past the value as well, so it is not looked at as an option or a file: in "-o
            // -x" the archive is named "-x".
            const char* value = argv[++i];
            if (arg[1] == 'o')
                output = value;
            else if (!parse_method(value, &method))
                return usage_error((std::string("unknown method '") + value + "'").c_str(),
                                   USAGE_PACK);
        } else if (std::strcmp(arg, "--") == 0) {
            // Everything after "--" is a file, even when it begins with a dash, and parsing ends
            // there.
            files.insert(files.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usage_error((std::string("unknown option ") + arg).c_str(), USAGE_PACK);
        } else {
            files.push_back(arg);
        }
    }
    if (!output)
        return usage_error("pack needs -o ARCHIVE", USAGE_PACK);
    if (files.empty())
        return usage_error("pack needs at least one file", USAGE_PACK);
    // The checks that follow run in order, the date first and then the output path; why holds the
    // reason of whichever failed. The one date is given to all entries.
    PakDate date{};
    std::string why;
    // An archive that cannot be written is refused before its files are read and packed.
    if (!pak_build_date(&date, &why) || !pak_can_write_archive(output, &why)) {
        std::fprintf(stderr, "vsk: %s\n", why.c_str());
        return 1;
    }
    std::vector<PakSourceEntry> entries;
    if (!pack_sources(files, method, &entries))
        return 1;
    std::string error;
    if (!pak_write_archive(output, entries, date, &error)) {
        std::fprintf(stderr, "vsk: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// ---- verify ----

class Verifier {
public:
    // Borrows both the archive and the path, so they must outlive the verifier.
    Verifier(PakArchive* archive, const char* path) : archive_(archive), path_(path) {}

    // Checks everything; the number of problems found.
    int run() {
        // None of the checks stops the run, so a single call reports all it finds. The count is
        // not reset, so run is meant to be called once per object.
        check_directory();
        const PakEntryList& entries = *archive_->directory();
        for (int i = 0; i < entries.size(); ++i)
            check_entry(i);
        return problems_;
    }

private:
    void problem(const char* format, const std::string& a = "", const std::string& b = "",
                 const std::string& c = "") {
        // The format may use up to three %s and nothing else: three strings are passed each time,
        // and fprintf ignores those the format does not use. Text from the archive belongs in the
        // arguments, never in the format, where a percent sign would be interpreted.
        std::fprintf(stderr, "vsk: %s: ", path_);
        std::fprintf(stderr, format, a.c_str(), b.c_str(), c.c_str());
        std::fputc('\n', stderr);
        ++problems_;
    }

    void entry_problem(const PakEntry& entry, const std::string& what) {
        problem("entry '%s': %s", entry.name, what);
    }

    void check_directory() {
        const int32_t count = archive_->archive_header().entry_count;
        const int read = archive_->directory()->size();
        // Bytes after the last entry are looked at only when the directory is complete. When it
        // was cut short, the entries that could not be read already explain what follows, and a
        // second problem would only repeat that.
        if (const char* why = archive_->directory_problem()) {
            problem("the directory ends after %s of %s entries: the next one does not fit (%s)",
                    std::to_string(read), std::to_string(count), why);
        } else if (archive_->file_size() > archive_->directory_end()) {
            problem("%s bytes follow the last entry",
                    std::to_string(archive_->file_size() - archive_->directory_end()));
        }
    }

    // Size of entry index on disk: up to the next entry, or to the end of the directory.
    uint64_t entry_size(int index) const {
        // Entries lie one after another, so the distance between two offsets is the size of the
        // first, headers and names included. With offsets 100 and 180 and a directory end of 250,
        // the sizes are 80 and 70.
        const PakEntryList& entries = *archive_->directory();
        const uint64_t end =
            index + 1 < entries.size() ? entries.at(index + 1)->offset : archive_->directory_end();
        return end - entries.at(index)->offset;
    }

    void check_entry(int index) {
        const PakEntry& entry = *archive_->directory()->at(index);
        // A repeated name is reported at the later entry, naming the one that wins: with "a.txt"
        // at 0 and 3, entry 3 has the name of entry 0.
        const int first = archive_->find(entry.name);
        if (first != index)
            entry_problem(entry, "has the name of entry " + std::to_string(first) +
                                     "; only the first is read");
        // The 2 stands for the zero bytes ending the two texts. Name "a.txt" with an empty extra
        // needs 5 + 0 + 2 = 7 bytes; if the entry has 10 left after its header and packed data, 3
        // are reported as spare.
        const uint64_t names = std::strlen(entry.name) + std::strlen(entry.extra) + 2;
        const uint64_t spare =
            entry_size(index) - PAK_ENTRY_HEADER_SIZE - entry.packed_size - names;
        if (spare != 0)
            entry_problem(entry, "names block holds " + std::to_string(spare) +
                                     " bytes after its two texts");
        const uint32_t method = pak_entry_method(entry.flags);
        // Stored bytes are not packed, so both sizes must agree; a difference means the directory
        // contradicts itself.
        if (method == PAK_FLAG_STORED && entry.packed_size != entry.unpacked_size)
            entry_problem(entry, "stored with packed size " + std::to_string(entry.packed_size) +
                                     " but unpacked size " + std::to_string(entry.unpacked_size));
        if (method == PAK_FLAG_LZW)
            check_lzw_size(index, entry);
        const char* why = "";
        // The bytes are dropped at once, since only success matters here. This runs whatever the
        // checks above found, so one entry can add several problems to the count.
        if (!archive_->read_entry(index, &why))
            entry_problem(entry, std::string("cannot be read: ") + why);
    }

    // A stream announcing more than the directory still reads, but the two disagree.
    void check_lzw_size(int index, const PakEntry& entry) {
        // A stream that cannot be fetched or unpacked is passed over here, because check_entry
        // tries a full read right afterwards. Only a stream that unpacks is compared: one
        // announcing 120 bytes against a directory entry of 100 is a problem.
        ByteBuffer packed = archive_->read_packed(index);
        uint32_t announced = 0;
        if (packed && lzw_unpack(packed.get(), entry.packed_size, &announced) &&
            announced != entry.unpacked_size)
            entry_problem(entry, "LZW stream announces " + std::to_string(announced) +
                                     " bytes, the directory " +
                                     std::to_string(entry.unpacked_size));
    }

    PakArchive* archive_;
    const char* path_;
    // Raised only in problem(), so each printed line counts once and the total matches what the
    // user saw.
    int problems_ = 0;
};

int command_verify(int argc, char** argv) {
    if (wants_help(argc, argv)) {
        std::fputs(USAGE_VERIFY, stdout);
        return 0;
    }
    if (argc != 1)
        return usage_error("verify takes one archive", USAGE_VERIFY);
    PakArchive archive;
    if (!open_archive(&archive, argv[0]))
        return 1;
    // The temporary verifier lasts until the end of this statement, while the archive it points to
    // lives on for the closing line.
    const int problems = Verifier(&archive, argv[0]).run();
    if (problems > 0) {
        std::fprintf(stderr, "vsk: %s: %d problem%s\n", argv[0], problems,
                     problems == 1 ? "" : "s");
        return 1;
    }
    // Reached only with no problems, which means that read_entry succeeded for each entry and that
    // the directory is complete, so the count is the full one.
    std::printf("%s: %d entries, all readable\n", argv[0], archive.directory()->size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Comes first so that it covers whatever is printed later, error messages included.
    file_console_utf8(); // entry names and paths are UTF-8
    // Help shown for a missing command is an error and goes to standard error with status 2; help
    // that was asked for goes to standard output with status 0 and can be piped.
    if (argc < 2) {
        print_help(stderr);
        return EXIT_USAGE;
    }
    if (is_help(argv[1])) {
        print_help(stdout);
        return 0;
    }
    // The functions share one signature, so adding a command takes a row here and no change to the
    // loop. The names must match exactly.
    static const struct {
        const char* name;
        int (*run)(int, char**);
    } commands[] = {{"list", command_list},
                    {"cat", command_cat},
                    {"extract", command_extract},
                    {"pack", command_pack},
                    {"verify", command_verify}};
    for (const auto& command : commands) {
        // The command gets only its own arguments: for "vsk list a.vsk" argc drops from 3 to 1 and
        // its argv[0] is "a.vsk". Its return value becomes the exit status.
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "vsk: unknown command '%s' (vsk --help lists them)\n", argv[1]);
    return EXIT_USAGE;
}
