// The tests' system helpers on Windows: folders under GetTempPathA's folder made with
// CreateDirectoryA (which refuses a name that exists), the C runtime's environment, files held
// open and shared with no one, the read-only attribute, and programs run with CreateProcessW.
// Narrow names are UTF-8, the code page the programs' manifest gives them.
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

std::wstring wide(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

// One argument as the C runtime's command-line parser takes it back: in quotes when it holds
// a space, a tab or a quote (or is empty), with a quote and the backslashes before a quote
// escaped by backslashes.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// An inheritable handle to path, opened with the access and disposition given.
HANDLE inheritable_file(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string text_of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

std::string make_temp_folder() {
    char base[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("no temporary folder");
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const unsigned tag = (GetCurrentProcessId() << 12) ^ (GetTickCount() * 31u) ^ ++counter;
        const std::string path = std::string(base) + "tarnholm-test-" + std::to_string(tag);
        if (CreateDirectoryA(path.c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

const char* null_device_path() {
    return "NUL";
}

void set_env(const char* name, const char* value) {
    // _putenv_s with an empty value removes the variable.
    _putenv_s(name, value ? value : "");
}

Barred::Barred(const std::string& path, unsigned) : path_(path) {
    // Backup semantics let a folder be opened as well as a file.
    const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot hold " + path + " open");
    handle_ = handle;
}

Barred::~Barred() {
    CloseHandle(static_cast<HANDLE>(handle_));
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
    if (!SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY))
        throw std::runtime_error("cannot make " + path + " read-only");
}

ReadOnlyFile::~ReadOnlyFile() {
    SetFileAttributesW(wide(path_).c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool make_named_pipe(const std::string&) {
    return false;
}

OpenWatch::OpenWatch(const std::string&) {}

OpenWatch::~OpenWatch() = default;

std::vector<std::string> OpenWatch::names() {
    return {};
}

int run_barred(int (*fn)(void*), void* context) {
    return fn(context);
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd) {
    const TempDir captures;
    const std::string out_path = captures.file("stdout");
    const std::string err_path = captures.file("stderr");
    std::wstring path = wide(program);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    std::wstring command_line = quoted(path);
    for (const std::string& arg : args)
        command_line += L" " + quoted(wide(arg));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = inheritable_file(out_path, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = inheritable_file(err_path, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    const bool started = startup.hStdInput != INVALID_HANDLE_VALUE &&
                         startup.hStdOutput != INVALID_HANDLE_VALUE &&
                         startup.hStdError != INVALID_HANDLE_VALUE &&
                         CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, wide(cwd).c_str(), &startup, &process);
    DWORD status = static_cast<DWORD>(-1);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    return {static_cast<int>(status), text_of(read_file(out_path)), text_of(read_file(err_path))};
}

int run_limited(ChildLimit, uint64_t, int (*)(void*), void*) {
    return -1;
}
