// sample-report: writes the generated part of the sample's report folder (its photographs,
// the pictures beside its pages and its songs); the text comes from tools/sample-report/sample/.
//   sample-report FOLDER
#include "tools/sample-report/sample.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: sample-report FOLDER\n");
        return 2;
    }
    std::string error;
    if (!sample_write_folder(argv[1], &error)) {
        std::fprintf(stderr, "sample-report: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
