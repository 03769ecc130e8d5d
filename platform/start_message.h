// What the program says before it shows anything: its usage, its version, or why it will not
// start. A program started from a terminal says it there; a Windows program started where no
// stream or console reaches the user (from Explorer) shows it in a message box instead.
#pragma once

#include <string>

// text as a message quotes a name from outside: in single quotes, each control character shown
// as '?', so that the message stays one line and moves no terminal's cursor.
inline std::string start_message_quoted(const std::string& text) {
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return "'" + shown + "'";
}

// Writes text to standard output, or to standard error when refusal is set; on Windows, where
// that stream has no handle and no console of the parent can be attached, shows it in a
// message box instead (an information box, or an error box for a refusal) and waits for it.
// Returns once the text is out.
void start_message(const std::string& text, bool refusal);
