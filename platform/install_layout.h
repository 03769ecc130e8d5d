// Where the running program is, and where an installed copy of the viewer keeps its report
// and tarnholm-make its fonts relative to it.
#pragma once

#include <string>

// The folder that holds the running program's executable, absolute, with symbolic links
// resolved; "" when the system cannot tell or has no such folder (the browser).
std::string install_program_folder();

// The folder of the report installed with a program that runs from program_folder: on Linux
// <prefix>/share/tarnholm for a program in <prefix>/bin; on Windows, where the program comes
// unpacked from its zip, program_folder itself. "" when program_folder is "".
std::string install_report_folder(const std::string& program_folder);

// The folder of the DejaVu fonts that tarnholm-make sets text in, for a program that runs from
// program_folder: on Linux the system's (/usr/share/fonts/truetype/dejavu, where Debian puts
// them), on Windows the fonts folder beside the program, as the zip unpacks. "" where there
// is none (the browser, or program_folder "" on Windows).
std::string install_font_folder(const std::string& program_folder);
