// The command line: which report the viewer shows and from which folder it works, the tour, the
// capture to a video file, --help and --version, and the refusals that end the program before
// any dialog. Owns the name of the archive start-up opens.
#pragma once

#include "app/capture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a path names, as far as choosing a report needs to know.
enum class PathKind {
    Missing,    // nothing of that name
    Folder,     // a folder whose names can be listed
    File,       // a regular file that opens for reading
    Unreadable, // something is there, but it cannot be listed, opened or even looked at
    Other,      // a device, pipe or socket
};

// What the program does with its command line.
enum class StartAction {
    RunViewer, // the viewer, from folder, on the archive named archive
    Capture,   // a video of that report (capture), made without a window
    Print,     // text on standard output, status 0 (--help, --version)
    Refuse,    // text, one line, on standard error, status 2
};

struct StartPlan {
    StartAction action = StartAction::RunViewer;
    std::string folder;               // RunViewer: the folder to work from; "" stays where it is
    std::string archive = "data.vsk"; // RunViewer: the archive's file name inside folder
    std::string text;                 // Print and Refuse: what is written, ending in a newline
    int64_t tour_ms = 0;              // RunViewer: the tour's page time; 0 for no tour
    CaptureRequest capture;           // Capture: the video asked for
};

// Tells what a path names; the real one is cmdline_probe.
using PathProbe = std::function<PathKind(const std::string& path)>;

// Decides what the arguments (without the program's name) ask for; program_folder is the
// folder of the running executable ("" when unknown), probe answers what paths name. Touches
// nothing itself.
StartPlan cmdline_decide(const std::vector<std::string>& args, const std::string& program_folder,
                         const PathProbe& probe);
// What path names on this machine, looked at without changing anything.
PathKind cmdline_probe(const std::string& path);
// The folder of the report installed with a program that runs from program_folder
// (<prefix>/bin gives <prefix>/share/tarnholm); "" when program_folder is "".
std::string cmdline_installed_report(const std::string& program_folder);

// The whole program for these arguments: prints and returns 0 or 2, or moves into the report's
// folder and runs the viewer, returning its status.
int cmdline_run(const std::vector<std::string>& args, const std::string& program_folder);

// The archive start-up opens, relative to the folder the program works from: "data.vsk"
// unless cmdline_run chose another.
const char* cmdline_archive_name();
// Back to "data.vsk" (for tests that start the viewer several times in one process).
void cmdline_reset_archive_name();
