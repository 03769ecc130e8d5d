// Whole files as bytes: the one way the tools (vsk, tarnholm-make, the archive writer, the
// sample report's generator, winres and mkicon) read and write their files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the whole file at path to *bytes; false with errno set when it cannot be read.
bool file_read_bytes(const char* path, std::vector<uint8_t>* bytes);
// Appends the regular file at path (links followed) to *bytes when it holds at most limit
// bytes. False with errno set otherwise, nothing appended: EISDIR for a folder, EINVAL for a
// pipe, device or socket, EFBIG for a file larger than limit, else the system's reason.
bool file_read_regular(const char* path, size_t limit, std::vector<uint8_t>* bytes);

// What file_write_bytes does with a file that is at the path already.
enum class FileWrite {
    Overwrite, // truncates it and writes over it
    CreateNew, // refuses (EEXIST) anything there, a link included
    // Writes beside it and renames over it in one step, so it is never half-written; a link
    // there is followed, and the file it names is replaced (keeping its mode). Anything but a
    // regular file is refused: EISDIR for a folder, EINVAL for the rest. The bytes are on the
    // disk before the rename.
    Replace,
};
// Writes size bytes to path; false with errno set on failure, which leaves no file cut short
// at the path (with Replace, the old file stays as it was). *why, when given, gets the step
// that failed and the system's reason, as "cannot write it (No space left on device)".
bool file_write_bytes(const char* path, const void* bytes, size_t size, FileWrite how,
                      std::string* why = nullptr);
// Whether file_write_bytes with Replace could write path now: the link followed, the kind of
// file checked and a file made and removed beside it. False with errno and *why as it sets
// them; nothing is left behind either way.
bool file_can_replace(const char* path, std::string* why = nullptr);
