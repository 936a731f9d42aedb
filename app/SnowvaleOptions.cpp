#include "app/SnowvaleOptions.h"

#include "app/SnowvaleRemote.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The value of the host option /name=VALUE or /name VALUE; fallback when absent. Read from the arguments
// themselves, because the engine's look-up folds case and stops at blanks, and paths keep both.
std::string HostOption(int argc, char** argv, const char* name, const char* fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            return argv[i] + length + 1;
        }
        if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
            return argv[i + 1];
        }
    }
    return fallback;
}

bool HasOption(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}

// The /frames value: a positive count, else the default (with a note).
int FrameCount(int argc, char** argv)
{
    const std::string text = HostOption(argc, argv, "/frames", "");
    if (text.empty()) {
        return SnowvaleOptions::kDefaultFrames;
    }
    char* end = nullptr;
    const long frames = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || frames < 1 || frames > 100000000) {
        std::printf("snowvale: ignoring /frames=%s (not a count of frames); playing %d\n", text.c_str(),
                    SnowvaleOptions::kDefaultFrames);
        return SnowvaleOptions::kDefaultFrames;
    }
    return static_cast<int>(frames);
}

// A whole number from lowest to highest, else fallback (with a note).
int Number(int argc, char** argv, const char* name, int lowest, int highest, int fallback)
{
    const std::string text = HostOption(argc, argv, name, "");
    if (text.empty()) {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < lowest || value > highest) {
        std::printf("snowvale: ignoring %s=%s (not a number from %d to %d)\n", name, text.c_str(), lowest, highest);
        return fallback;
    }
    return static_cast<int>(value);
}

} // namespace

SnowvaleOptions SnowvaleOptions::Parse(int argc, char** argv, const char* defaultDisc)
{
    SnowvaleOptions options;
    options.disc = HostOption(argc, argv, "/disc", defaultDisc);
    options.dumpFile = HostOption(argc, argv, "/dump_frame", "");
    options.frames = FrameCount(argc, argv);
    options.server = HasOption(argc, argv, "/server");
    options.connect = options.server ? "" : HostOption(argc, argv, "/connect", "");
    options.netPort = Number(argc, argv, "/net_port", 0, 65535, -1);
    options.netWait = Number(argc, argv, "/net_wait", 1, 3600, kDefaultNetWait);
    // A peer's time-outs count real time: a session runs on the host's clock.
    options.realtime = HasOption(argc, argv, "/realtime") || options.IsNetworked();
    // A session's peers keep their players' input to themselves.
    options.remoteSequence =
        HostOption(argc, argv, "/remote_sequence", options.IsNetworked() ? "none" : kSnowvaleSampleRemoteSequence);
    return options;
}
