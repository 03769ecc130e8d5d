// The code page every program of the Windows build runs in, from the manifest they all carry:
// UTF-8, so that a name in any language passes whole through the C runtime's narrow calls and
// reaches the system as the characters it spells, not as a code page's stand-ins.
#include "platform/file_io.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// "Fête Zoë", "Πάρτι" and "祭り" as UTF-8 and as the UTF-16 the system stores.
const char* const NAME_UTF8 = "F\xc3\xaate Zo\xc3\xab \xce\xa0\xce\xac\xcf\x81\xcf\x84\xce\xb9 "
                              "\xe7\xa5\xad\xe3\x82\x8a.txt";
const wchar_t* const NAME_UTF16 = L"F\u00eate Zo\u00eb \u03a0\u03ac\u03c1\u03c4\u03b9 "
                                  L"\u796d\u308a.txt";

TEST(CodePage, IsUtf8ForTheProcessAndTheCRuntime) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

// Made with fopen, the file is found by its UTF-16 name, and the folder lists it under that
// name alone.
TEST(CodePage, NarrowNamesReachTheSystemAsTheirCharacters) {
    TempDir dir;
    std::FILE* file = std::fopen(dir.file(NAME_UTF8).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    const std::string pattern = dir.path() + "\\*.txt";
    std::vector<wchar_t> wide(pattern.size() + 1);
    ASSERT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pattern.c_str(), -1, wide.data(),
                                  static_cast<int>(wide.size())),
              0);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.data(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), std::wstring(NAME_UTF16));
    EXPECT_FALSE(FindNextFileW(search, &found));
    FindClose(search);
}

// A console in another code page shows the programs' UTF-8 output once they ask for it; where
// no stream is a console, nothing is changed.
TEST(CodePage, ConsoleOutputBecomesUtf8WhenAStreamIsOne) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    ASSERT_TRUE(SetConsoleOutputCP(850));
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    file_console_utf8();
    EXPECT_EQ(GetConsoleOutputCP(), 850u) << "no stream is the console";
    SetStdHandle(STD_ERROR_HANDLE, console);
    file_console_utf8();
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    CloseHandle(console);
}

} // namespace
