// Start-up messages on Windows. The viewer is a GUI program: started from Explorer it has no
// console and no standard handles; started from a console it has no handles either but may
// attach to that console; started with its output redirected (to a pipe or a file) it has
// the handles. The text goes to the standard stream when the stream has a handle or the
// parent's console can be attached, and into a message box only when neither is there, so
// that nothing waits on a box when the user has read the text already. On a console the text
// is written as UTF-16, which the console shows whatever its code page; elsewhere as the
// program's UTF-8 bytes.
#include "platform/start_message.h"

#include <cstdio>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static const char* const CAPTION = "Tarnholm 2001 Zaridudoduv";

// The handle of the standard stream, or null when the stream reaches no one: the handle the
// process was given, else the console of the process that started this one.
static HANDLE stream_handle(DWORD which) {
    const HANDLE given = GetStdHandle(which);
    if (given != nullptr && given != INVALID_HANDLE_VALUE)
        return given;
    // ERROR_ACCESS_DENIED: attached already (for the other stream).
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return nullptr;
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return nullptr;
    SetStdHandle(which, console);
    return console;
}

static bool write_console(HANDLE console, const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(length) + 1);
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    DWORD written = 0;
    return WriteConsoleW(console, wide.data(), static_cast<DWORD>(length), &written, nullptr) &&
           written == static_cast<DWORD>(length);
}

// Writes text to stream, or to the console when the stream is one; false when it does not
// all get there.
static bool write_to(std::FILE* stream, HANDLE handle, const std::string& text) {
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode))
        return write_console(handle, text);
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

void start_message(const std::string& text, bool refusal) {
    std::FILE* stream = refusal ? stderr : stdout;
    const HANDLE handle = stream_handle(refusal ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle && write_to(stream, handle, text))
        return;
    MessageBoxA(nullptr, text.c_str(), CAPTION,
                MB_OK | (refusal ? MB_ICONERROR : MB_ICONINFORMATION));
}
