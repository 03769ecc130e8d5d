// What the program says before it shows anything: its usage, its version, or why it will not
// start. A program started from a terminal says it there; a Windows program, which usually
// has no terminal, also shows it in a message box.
#pragma once

#include <string>

// Writes text to standard output, or to standard error when refusal is set, and on Windows
// shows it in a message box too (an information box, or an error box for a refusal), which
// it waits for. Returns once the text is out.
void start_message(const std::string& text, bool refusal);
