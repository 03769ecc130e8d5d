// Replays the inputs kept for one fuzz entry point through its function, without libFuzzer:
// the seed corpus and, where there are any, the inputs that once made a fuzzer fail
// (FUZZ_REGRESSION_DIR is set only then). The entry point's own checks
// abort on a fault, so the input being replayed is named first. FUZZ_SUITE names the
// entry point (FuzzPak, FuzzLzw, ...).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> inputs_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void initialise_once() {
    static bool done = false;
    if (done || !LLVMFuzzerInitialize)
        return;
    done = true;
    int argc = 1;
    char name[] = "replay";
    char* args[] = {name, nullptr};
    char** argv = args;
    LLVMFuzzerInitialize(&argc, &argv);
}

// Runs every file of the folder; returns how many.
size_t replay(const std::filesystem::path& folder) {
    initialise_once();
    const std::vector<std::filesystem::path> files = inputs_in(folder);
    for (const auto& file : files) {
        std::printf("replaying %s\n", file.string().c_str());
        std::fflush(stdout);
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(0, LLVMFuzzerTestOneInput(bytes.data(), bytes.size())) << file;
    }
    return files.size();
}

TEST(FUZZ_SUITE, SeedCorpus) {
    EXPECT_GT(replay(FUZZ_CORPUS_DIR), 0u) << "no seeds in " << FUZZ_CORPUS_DIR;
}

#if defined(FUZZ_REGRESSION_DIR)
TEST(FUZZ_SUITE, Regressions) {
    EXPECT_GT(replay(FUZZ_REGRESSION_DIR), 0u) << "no inputs in " << FUZZ_REGRESSION_DIR;
}
#endif

} // namespace
