// Writes the sample disc that `snowvale` plays:
//   snow_sample_disc <folder> [--damaged]
// --damaged cuts one text's file short, for runs that must report it and fail.

#include "tools/sampledisc/SampleDisc.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--damaged") != 0)) {
        std::fprintf(stderr, "usage: %s <folder> [--damaged]\n", argv[0]);
        return 2;
    }
    const bool damaged = argc == 3;
    if (!snowsample::WriteSampleDisc(argv[1], damaged)) {
        std::fprintf(stderr, "snow_sample_disc: cannot write the sample disc into %s\n", argv[1]);
        return 1;
    }
    std::printf("snow_sample_disc: wrote %zu files into %s%s\n", snowsample::SampleDiscFiles().size(), argv[1],
                damaged ? " (damaged)" : "");
    return 0;
}
