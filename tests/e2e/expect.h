// The e2e_expect commands and what they share: their exit statuses and the archive they read.
#pragma once

#include <cstdint>
#include <vector>

constexpr int EXPECT_MATCH = 0;    // the screen or recording shows what was expected
constexpr int EXPECT_MISMATCH = 1; // it does not
constexpr int EXPECT_ERROR = 2;    // a resource or file the check needs is missing
constexpr int EXPECT_USAGE = -1;   // the arguments are wrong: main prints the usage, exits 2

// Opens an existing archive as the process-wide one, with no loose files beside it; false
// (with a message) when it cannot.
bool expect_open_archive(const char* path);

// Appends the whole file at path to *samples as 16-bit samples in the machine's byte order
// (a raw recording or a decoded sound track); false when the file cannot be read.
bool expect_read_samples(const char* path, std::vector<int16_t>* samples);

// The commands; argv[1] names the command. Each returns one of the statuses above.
int expect_frame_command(int argc, char** argv);
int expect_fit_command(int argc, char** argv);
int expect_song_command(int argc, char** argv);
int expect_sound_command(int argc, char** argv);
int expect_icon_command(int argc, char** argv);
