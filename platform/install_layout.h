// Where an installed copy of the viewer keeps its report, relative to the program.
#pragma once

#include <string>

// The folder of the report installed with a program that runs from program_folder: on Linux
// <prefix>/share/tarnholm for a program in <prefix>/bin; on Windows, where the program comes
// unpacked from its zip, program_folder itself. "" when program_folder is "".
std::string install_report_folder(const std::string& program_folder);
