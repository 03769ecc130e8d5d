// Start-up messages on Windows. The viewer is a GUI program: started from Explorer it has no
// console, started from a console it is not attached to it, and started with its output
// redirected (to a pipe or a file) it has standard handles but no console. The text goes to
// the standard stream when the stream has a handle or the parent's console can be attached,
// and into a message box in every case.
#include "platform/start_message.h"

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static const char* const CAPTION = "Tarnholm 2001 Zaridudoduv";

// Whether stream can reach the user: it was handed a handle, or it is opened on the console of
// the process that started this one.
static bool stream_reaches_user(std::FILE* stream, DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        return true;
    // ERROR_ACCESS_DENIED: attached already (the other stream did it).
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    return std::freopen("CONOUT$", "w", stream) != nullptr;
}

void start_message(const std::string& text, bool refusal) {
    std::FILE* stream = refusal ? stderr : stdout;
    if (stream_reaches_user(stream, refusal ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) {
        std::fputs(text.c_str(), stream);
        std::fflush(stream);
    }
    MessageBoxA(nullptr, text.c_str(), CAPTION,
                MB_OK | (refusal ? MB_ICONERROR : MB_ICONINFORMATION));
}
