// Writes the sample disc that `snowvale` plays:
//   snow_sample_disc <folder> [--damaged | --bare]
// --damaged cuts the start map's file short, for runs that must report it and fail; --bare writes only the
// configuration, the game and an empty start map.

#include "tools/sampledisc/SampleDisc.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool damaged = argc == 3 && std::strcmp(argv[2], "--damaged") == 0;
    const bool bare = argc == 3 && std::strcmp(argv[2], "--bare") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !damaged && !bare)) {
        std::fprintf(stderr, "usage: %s <folder> [--damaged | --bare]\n", argv[0]);
        return 2;
    }
    const snowsample::SampleDiscForm form = damaged ? snowsample::SampleDiscForm::kDamaged
                                            : bare  ? snowsample::SampleDiscForm::kBare
                                                    : snowsample::SampleDiscForm::kWhole;
    if (!snowsample::WriteSampleDisc(argv[1], form)) {
        std::fprintf(stderr, "snow_sample_disc: cannot write the sample disc into %s\n", argv[1]);
        return 1;
    }
    const std::size_t files = bare ? snowsample::BareDiscFiles().size() : snowsample::SampleDiscFiles().size();
    std::printf("snow_sample_disc: wrote %zu files into %s%s\n", files, argv[1],
                damaged ? " (damaged)"
                : bare  ? " (bare)"
                        : "");
    return 0;
}
