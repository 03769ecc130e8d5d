// Files as the system offers them beyond standard C: offsets past 4 GiB, the kind of file a
// stream is, opening only regular files, creating a file only where none exists, writing
// through to the disk, replacing one file by another. Every stream is a binary one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Moves the stream to offset bytes from the file's start, past 4 GiB too. False on failure.
bool file_seek(FILE* file, uint64_t offset);
// The file's size in bytes (the stream is left at its end), or -1 when it cannot be measured.
int64_t file_size(FILE* file);
// Whether the stream reads a regular file, not a folder, device or pipe.
bool file_is_regular(FILE* file);
// Opens path for reading when it is a regular file (links followed); null with errno set
// otherwise: EISDIR for a folder, EINVAL for a pipe, device or socket, else the system's
// reason. Never waits for a pipe's writer.
FILE* file_open_regular(const char* path);
// Writes the stream's buffered bytes and makes the system put them on the disk. False with
// errno set on failure.
bool file_sync(FILE* file);

// Creates path and opens it for reading and writing; null (errno set) when anything exists
// there already, so an existing file is never truncated, or when it cannot be created.
FILE* file_create_new(const char* path);
// Creates a new file beside path, visible only to this user, and opens it for writing; its
// name goes to *temp_path. Null with errno set on failure.
FILE* file_create_temp_beside(const char* path, std::string* temp_path);
// Renames from to to, replacing any file at to in one step, and asks the system to put the
// rename on the disk. Where files have modes of their own, the file keeps the mode of the
// regular file it replaces, or gets the one a newly created file would have. False with errno
// set on failure.
bool file_replace(const char* from, const char* to);
// Creates the folder path; true when it was made or a folder of that name exists already.
// False with errno set otherwise.
bool file_make_folder(const char* path);
// Makes standard output carry bytes unchanged, with no translation of line ends.
void file_stdout_binary();
// Lets the console that standard output or error writes to, if either does, show the
// program's UTF-8 text as the characters it spells until the program ends. (A Windows console
// shows bytes in its own code page, which becomes UTF-8 and is set back at exit; terminals
// elsewhere take UTF-8 as it is.)
void file_console_utf8();
