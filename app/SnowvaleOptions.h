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
    // A network session over UDP on the loopback address: hosting (/server) or joining the host /connect
    // names, on port /net_port (-1: the configured one); a host waits /net_wait seconds for its clients.
    bool server = false;
    std::string connect;
    int netPort = -1;
    int netWait = kDefaultNetWait;
    static constexpr int kDefaultNetWait = 60;
    bool IsNetworked() const { return server || !connect.empty(); }
    // What remote 0 plays (SnowvaleRemote.h): /remote_sequence, else the sample sequence, or none in a session.
    std::string remoteSequence;

    // Reads the options; notes on stdout what it ignores. defaultDisc is the folder played without /disc.
    static SnowvaleOptions Parse(int argc, char** argv, const char* defaultDisc);
};
