// Whole files as bytes: the one way the tools (vsk, tarnholm-make, the archive writer, the
// sample report's generator, winres and mkicon) read and write their files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the whole file at path to *bytes; false with errno set when it cannot be read.
bool file_read_bytes(const char* path, std::vector<uint8_t>* bytes);

// What file_write_bytes does with a file that is at the path already.
enum class FileWrite {
    Overwrite, // truncates it and writes over it
    CreateNew, // refuses (EEXIST) anything there, a link included
    Replace,   // writes beside it and renames over it in one step, so it is never half-written
};
// Writes size bytes to path; false with errno set on failure, which leaves no file cut short
// at the path (with Replace, the old file stays as it was).
bool file_write_bytes(const char* path, const void* bytes, size_t size, FileWrite how);
