/*
 * Reads files and lists subfolders of a report folder, keeping each access inside it. Reading,
 * sizing and listing first pass the name through resolve_inside, which follows links and compares
 * the resolved path with the resolved folder; only then is the file's type checked and its content
 * touched. Nothing is kept between calls except the folder's path, so each call looks at the disk
 * afresh. Expected failures come back as a false result with a short reason that does not repeat
 * the name asked for.
 */
#include "tools/tarnholm-make/make_folder.h"

#include "platform/utf8_path.h"
#include "tools/file_bytes/file_bytes.h"
#include "tools/tarnholm-make/make_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* kind_name(FolderFile kind) {
    switch (kind) {
    case FolderFile::Text:
        return "a text file";
    case FolderFile::Picture:
        return "a picture";
    case FolderFile::Song:
        return "a song";
    }
    return "a file";
}

size_t kind_limit(FolderFile kind) {
    switch (kind) {
    case FolderFile::Text:
        return FOLDER_TEXT_LIMIT;
    case FolderFile::Picture:
        return FOLDER_PICTURE_LIMIT;
    case FolderFile::Song:
        return FOLDER_SONG_LIMIT;
    }
    // Reached only by a value without a case above, so a new kind needs its own case or its limit
    // is 0.
    return 0;
}

// Sizes under 10 MiB keep one decimal: 1572864 bytes give "1.5 MiB", 67108864 give "64 MiB".
std::string mebibytes(uintmax_t bytes) {
    char text[32];
    const double value = static_cast<double>(bytes) / (1 << 20);
    std::snprintf(text, sizeof text, value < 10 ? "%.1f MiB" : "%.0f MiB", value);
    return text;
}

// Why something other than a regular file or a folder is not read.
std::string not_regular(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return "a folder, not a file";
    case fs::file_type::fifo:
        return "a pipe, not a regular file";
    case fs::file_type::character:
    case fs::file_type::block:
        return "a device, not a regular file";
    case fs::file_type::socket:
        return "a socket, not a regular file";
    default:
        return "not a regular file";
    }
}

// Whether path (resolved) lies at or under root (resolved).
bool lies_under(const fs::path& path, const fs::path& root) {
    // Compares whole path components, not characters: with root /a/report, the path
    // /a/report-old/x fails at "report-old", where a plain string prefix would match. A path equal
    // to root passes.
    auto p = path.begin();
    for (const fs::path& part : root) {
        if (part.empty())
            continue; // the empty last part of a root given with a trailing separator
        if (p == path.end() || *p != part)
            return false;
        ++p;
    }
    return true;
}

} // namespace

bool ReportFolder::has(const std::string& name) const {
    std::error_code error;
    return fs::exists(fs::symlink_status(utf8_path(path_) / utf8_path(name), error));
}

// The name resolved through its links in *resolved, when that stays inside the folder; else
// false with why. Names that are no links resolve to themselves.
static bool resolve_inside(const std::string& folder, const std::string& name, fs::path* resolved,
                           std::string* why) {
    const fs::path path = utf8_path(folder) / utf8_path(name);
    std::error_code error;
    // Looks at the entry itself without following it, so a link to nothing gets past the next
    // check and is reported as such below.
    const fs::file_status own = fs::symlink_status(path, error);
    if (!fs::exists(own)) {
        *why = "no such file";
        return false;
    }
    // The folder may itself be reached through a link, so it is resolved too; otherwise its own
    // files would seem to lie elsewhere.
    const fs::path root = fs::canonical(utf8_path(folder), error);
    if (!error)
        *resolved = fs::canonical(path, error);
    // Holds the error of whichever canonical call failed, since the second runs only after the
    // first succeeds.
    if (error) {
        const bool dangling = fs::is_symlink(own) && error.value() == ENOENT;
        std::error_code unused;
        *why = dangling ? "a link to nothing (" + utf8_name(fs::read_symlink(path, unused)) + ")"
                        : "cannot follow its links (" + error.message() + ")";
        return false;
    }
    if (!lies_under(*resolved, root)) {
        *why = "a link out of the report folder, to " + utf8_name(*resolved);
        return false;
    }
    return true;
}

bool ReportFolder::read(const std::string& name, FolderFile kind, std::vector<uint8_t>* bytes,
                        std::string* why) const {
    bytes->clear();
    fs::path resolved;
    if (!resolve_inside(path_, name, &resolved, why))
        return false;
    std::error_code error;
    const fs::file_status status = fs::status(resolved, error);
    if (status.type() != fs::file_type::regular) {
        *why = error ? error.message() : not_regular(status.type());
        return false;
    }
    const size_t limit = kind_limit(kind);
    if (file_read_regular(utf8_name(resolved).c_str(), limit, bytes))
        return true;
    // Saved at once, because the calls that build the message may change errno.
    const int cause = errno;
    if (cause == EFBIG) {
        // Asked only for the message; if the size cannot be had, the text says "larger" instead.
        const uintmax_t size = fs::file_size(resolved, error);
        *why = (error ? std::string("larger") : mebibytes(size)) + ", more than the " +
               mebibytes(limit) + " " + kind_name(kind) + " may hold";
    } else if (cause == EISDIR || cause == EINVAL) {
        *why = "not a regular file";
    } else {
        *why = std::strerror(cause);
    }
    return false;
}

// An empty file also gives 0, so the result alone does not tell it from a refused one.
uint64_t ReportFolder::size_of(const std::string& name) const {
    fs::path resolved;
    std::string unused;
    std::error_code error;
    if (!resolve_inside(path_, name, &resolved, &unused) || !fs::is_regular_file(resolved, error))
        return 0;
    const uintmax_t size = fs::file_size(resolved, error);
    return error ? 0 : size;
}

bool ReportFolder::list(const std::string& sub, std::vector<std::string>* names,
                        std::string* why) const {
    names->clear();
    // A missing subfolder is an empty list and a success, while a link to nothing counts as
    // present and fails in resolve_inside.
    if (!has(sub))
        return true;
    fs::path resolved;
    if (!resolve_inside(path_, sub, &resolved, why))
        return false;
    std::error_code error;
    if (!fs::is_directory(resolved, error)) {
        *why = "not a folder";
        return false;
    }
    std::vector<std::string> found;
    fs::directory_iterator it(resolved, error);
    // Incrementing with an error code does not throw on a failed read but ends the loop, so the
    // error must be checked afterwards to tell a failure from the real end.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = utf8_name(it->path().filename());
        std::error_code unused;
        // A folder (or a link to one) is not a photograph or a song; anything else is listed,
        // and checked when it is read.
        if (name.empty() || name[0] == '.' || it->is_directory(unused))
            continue;
        found.push_back(name);
    }
    if (error) {
        *why = "cannot be read (" + error.message() + ")";
        return false;
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable; names is
    // filled only now and stays empty on failure.
    std::sort(found.begin(), found.end(), text_natural_less);
    for (const std::string& name : found)
        names->push_back(sub + "/" + name);
    return true;
}

// Judges the text alone, without touching the disk or following links. "songs/../a" is refused
// although it would stay inside, while "a..b" passes because only a whole ".." component counts.
bool folder_name_inside(const std::string& name) {
    const fs::path path = utf8_path(name);
    if (name.empty() || path.is_absolute())
        return false;
    return std::none_of(path.begin(), path.end(), [](const fs::path& p) { return p == ".."; });
}
