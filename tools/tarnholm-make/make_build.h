// Building a report archive from a report folder: the text read and typeset, the photographs
// fitted, the songs checked, the artwork drawn, and every resource packed under the name the
// viewer loads it by; and the contact sheet that shows it all on one picture. One line per
// step goes to the progress stream, warnings and the one line of a failure to the message
// stream, control characters escaped.
#pragma once

#include "tools/pak_writer/pak_writer.h"

#include <cstdio>
#include <string>
#include <vector>

struct MakeRequest {
    std::string folder;
    std::string output;   // the archive to write; empty: folder/data.vsk
    std::string font_dir; // the DejaVu fonts
    std::string sheet;    // the contact sheet (PNG) to write, or empty for none
    bool dry_run = false; // everything made and checked, no archive written
};

// Every entry of the folder's archive, in the viewer's load order, and, when sheet is given,
// the contact sheet's PNG. False, with one line naming the file (and line) in *error, for bad
// input; nothing is written either way.
bool make_entries(const MakeRequest& request, std::vector<PakSourceEntry>* entries,
                  std::string* error, FILE* progress, FILE* messages,
                  std::vector<uint8_t>* sheet = nullptr);
// The targets checked first (a folder, a device or a place where no file can be made is
// refused before any work), make_entries, then the archive (unless dry_run) and the sheet
// written as pak_write_archive writes, the archive dated by pak_build_date. Returns the exit
// status: 0, or 1 after printing the failure.
int make_report(const MakeRequest& request, FILE* progress, FILE* messages);
