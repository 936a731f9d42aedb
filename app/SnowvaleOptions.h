#pragma once
// The program's own options, read from its arguments: the disc folder, the map frames to play, the frame file to
// write and the clock to run on. The engine reads the rest of the command line itself.

#include <string>

struct SnowvaleOptions
{
    // The map frames a run plays when /frames is not given.
    static constexpr int kDefaultFrames = 300;

    std::string disc;
    std::string dumpFile;
    int frames = kDefaultFrames;
    // Frames paced by the host's clock instead of the virtual clock.
    bool realtime = false;

    // Reads the options; notes on stdout what it ignores. defaultDisc is the folder played without /disc.
    static SnowvaleOptions Parse(int argc, char** argv, const char* defaultDisc);
};
