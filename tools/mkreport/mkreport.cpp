// mkreport: writes the generated part of the sample's report folder (its photographs, the
// pictures beside its pages and its songs); the text comes from tools/mkreport/sample/.
//   mkreport FOLDER
#include "tools/mkreport/sample.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: mkreport FOLDER\n");
        return 2;
    }
    std::string error;
    if (!sample_write_folder(argv[1], &error)) {
        std::fprintf(stderr, "mkreport: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
