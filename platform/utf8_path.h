// File names as every program holds them: UTF-8 text, on every system (on Windows the
// programs' manifest makes UTF-8 the code page the system's narrow calls read). std::filesystem
// is told so explicitly: a narrow name would go in through the C library's locale, which on
// Windows is not UTF-8.
#pragma once

#include <filesystem>
#include <string>

// The path that the UTF-8 text name spells.
inline std::filesystem::path utf8_path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// A path as UTF-8 text, as the programs open it and print it.
inline std::string utf8_name(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
