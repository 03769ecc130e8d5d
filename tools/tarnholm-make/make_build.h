// Building a report archive from a report folder: the text read and typeset, the photographs
// fitted, the songs checked, the artwork drawn, and every resource packed under the name the
// viewer loads it by. One line per step goes to the progress stream, warnings and the one
// line of a failure to the message stream.
#pragma once

#include "tools/pak_writer/pak_writer.h"

#include <cstdio>
#include <string>
#include <vector>

struct MakeRequest {
    std::string folder;
    std::string output;   // the archive to write; empty: folder/data.vsk
    std::string font_dir; // the DejaVu fonts
};

// Every entry of the folder's archive, in the viewer's load order. False, with one line
// naming the file (and line) in *error, for bad input; nothing is written either way.
bool make_entries(const MakeRequest& request, std::vector<PakSourceEntry>* entries,
                  std::string* error, FILE* progress, FILE* messages);
// make_entries, then the archive written beside the output and renamed over it, dated by
// pak_build_date. Returns the exit status: 0, or 1 after printing the failure.
int make_report(const MakeRequest& request, FILE* progress, FILE* messages);
