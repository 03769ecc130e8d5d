// mkreport: writes the sample report's archive, and on request every resource as a loose
// file too.
//   mkreport OUTPUT.vsk [--loose DIR] [--fonts DIR]
#include "tools/mkreport/sample.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

constexpr PakDate REPORT_DATE = {2001, 6, 18}; // 18 July 2001; months count from 0

bool write_loose(const std::string& dir, const std::vector<PakSourceEntry>& entries) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const PakSourceEntry& e : entries) {
        std::ofstream out(dir + "/" + e.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(e.bytes.data()),
                  static_cast<std::streamsize>(e.bytes.size()));
        if (!out)
            return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: mkreport OUTPUT.vsk [--loose DIR] [--fonts DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string output, loose, fonts = "/usr/share/fonts/truetype/dejavu";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--loose") == 0 && i + 1 < argc)
            loose = argv[++i];
        else if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc)
            fonts = argv[++i];
        else if (argv[i][0] != '-' && output.empty())
            output = argv[i];
        else
            return usage();
    }
    if (output.empty())
        return usage();
    std::vector<PakSourceEntry> entries;
    std::string error;
    try {
        entries = sample_report_entries(fonts, &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (entries.empty()) {
        std::fprintf(stderr, "mkreport: %s\n", error.c_str());
        return 1;
    }
    if (!loose.empty() && !write_loose(loose, entries)) {
        std::fprintf(stderr, "mkreport: cannot write the loose files to %s\n", loose.c_str());
        return 1;
    }
    if (!pak_write_archive(output.c_str(), entries, REPORT_DATE, &error)) {
        std::fprintf(stderr, "mkreport: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
