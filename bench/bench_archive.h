// An archive made for one benchmark: written into a fresh folder and opened as the
// process-wide archive while the object lives; closed and removed with it. Loose files are
// looked for in the folder's empty data/, so a miss costs what it costs the viewer.
#pragma once

#include "pak/pak.h"
#include "tools/pak_writer/pak_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class BenchArchive {
public:
    explicit BenchArchive(const std::vector<PakSourceEntry>& entries) {
        char pattern[] = "/tmp/tarnholm-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder_ = pattern;
        const std::string archive = folder_ + "/data.vsk";
        const std::string loose = folder_ + "/data/";
        std::string error;
        if (!pak_write_archive(archive.c_str(), entries, PakDate{2001, 6, 18}, &error) ||
            !pak_init(archive.c_str(), loose.c_str())) {
            std::fprintf(stderr, "cannot make the benchmark archive: %s\n", error.c_str());
            std::abort();
        }
    }
    ~BenchArchive() {
        pak_shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchArchive(const BenchArchive&) = delete;
    BenchArchive& operator=(const BenchArchive&) = delete;

private:
    std::string folder_;
};
