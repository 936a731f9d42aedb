// Writes the sample disc that `snowvale` plays:
//   snow_sample_disc <folder> [--damaged | --bare | --network_stop | --card]
// --damaged cuts the start map's file short, for runs that must report it and fail; --bare writes only the
// configuration, the game and an empty start map; --network_stop the same, but the start map stops the network
// session as it starts; --card writes the sample's memory card instead of a disc, into the folder the flash
// stand-in keeps the title's home directory in.

#include "tools/sampledisc/SampleCard.h"
#include "tools/sampledisc/SampleDisc.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool damaged = argc == 3 && std::strcmp(argv[2], "--damaged") == 0;
    const bool bare = argc == 3 && std::strcmp(argv[2], "--bare") == 0;
    const bool networkStop = argc == 3 && std::strcmp(argv[2], "--network_stop") == 0;
    const bool card = argc == 3 && std::strcmp(argv[2], "--card") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !damaged && !bare && !networkStop && !card)) {
        std::fprintf(stderr, "usage: %s <folder> [--damaged | --bare | --network_stop | --card]\n", argv[0]);
        return 2;
    }
    if (card) {
        if (!snowsample::WriteSampleCard(argv[1])) {
            std::fprintf(stderr, "snow_sample_disc: cannot write the sample card into %s\n", argv[1]);
            return 1;
        }
        std::printf("snow_sample_disc: wrote %zu profile saves into %s\n", snowsample::SampleCardProfiles().size(),
                    argv[1]);
        return 0;
    }
    const snowsample::SampleDiscForm form = damaged       ? snowsample::SampleDiscForm::kDamaged
                                            : bare        ? snowsample::SampleDiscForm::kBare
                                            : networkStop ? snowsample::SampleDiscForm::kNetworkStop
                                                          : snowsample::SampleDiscForm::kWhole;
    if (!snowsample::WriteSampleDisc(argv[1], form)) {
        std::fprintf(stderr, "snow_sample_disc: cannot write the sample disc into %s\n", argv[1]);
        return 1;
    }
    const std::size_t files =
        bare || networkStop ? snowsample::BareDiscFiles(networkStop).size() : snowsample::SampleDiscFiles().size();
    std::printf("snow_sample_disc: wrote %zu files into %s%s\n", files, argv[1],
                damaged       ? " (damaged)"
                : bare        ? " (bare)"
                : networkStop ? " (bare, stopping the network session)"
                              : "");
    return 0;
}
