// Runs the network stand-in's UDP relay in front of a server on the loopback address, so that two programs can
// talk through drops, delays, reordering and duplicates that repeat with their seed. Prints the port clients
// send to, then runs until the given seconds have passed (or until interrupted), and prints what it did.

#include "platform/net/NETRelay.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::atomic<bool> s_bStop{false};

void OnSignal(int)
{
    s_bStop.store(true);
}

constexpr const char* kUsage =
    "usage: snow_net_relay SERVER_PORT [--listen PORT] [--seed N] [--drop PERCENT] [--duplicate PERCENT]\n"
    "                      [--reorder PERCENT] [--delay MIN-MAX] [--seconds N]\n"
    "  --drop, --duplicate and --reorder take whole percentages of the datagrams (0-100);\n"
    "  --delay takes milliseconds (MIN-MAX, up to 10000); --listen 0 takes a free port; --seconds 0 runs until\n"
    "  interrupted\n";

// The usage, after the argument that could not be read and why, when there is one.
int Usage(const char* argument = nullptr, const char* why = nullptr)
{
    if (argument != nullptr) {
        std::fprintf(stderr, "snow_net_relay: cannot read %s: %s\n", argument, why);
    }
    std::fputs(kUsage, stderr);
    return 2;
}

// A whole number from low to high; false for anything else.
bool Number(const char* text, long low, long high, long* value)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < low || n > high) {
        return false;
    }
    *value = n;
    return true;
}

struct Options
{
    long serverPort = 0;
    long listen = 0;
    long seconds = 0;
    platform::net::Faults faults;
};

// The options that take a whole number: its range, what it must be, and where it goes.
struct NumberOption
{
    const char* name;
    long low;
    long high;
    const char* what;
    void (*store)(Options*, long);
};
constexpr const char* kPercentage = "not a whole percentage from 0 to 100";
constexpr NumberOption kNumberOptions[] = {
    {"--listen", 0, 65535, "not a port from 0 to 65535", [](Options* o, long n) { o->listen = n; }},
    {"--seed", 0, 0x7FFFFFFF, "not a whole number from 0 to 2147483647",
     [](Options* o, long n) { o->faults.seed = static_cast<unsigned int>(n); }},
    {"--drop", 0, 100, kPercentage, [](Options* o, long n) { o->faults.dropPercent = static_cast<int>(n); }},
    {"--duplicate", 0, 100, kPercentage, [](Options* o, long n) { o->faults.duplicatePercent = static_cast<int>(n); }},
    {"--reorder", 0, 100, kPercentage, [](Options* o, long n) { o->faults.reorderPercent = static_cast<int>(n); }},
    {"--seconds", 0, 86400, "not a whole number of seconds from 0 to 86400",
     [](Options* o, long n) { o->seconds = n; }},
};

// One option and its value; the argument as given and why it was refused when it cannot be read.
bool ReadOption(const char* name, const char* value, Options* options, std::string* refused, const char** why)
{
    *refused = std::string(name) + " " + value;
    if (std::strcmp(name, "--delay") == 0) {
        long low = 0;
        long high = 0;
        char end = 0;
        if (std::sscanf(value, "%ld-%ld%c", &low, &high, &end) != 2 || low < 0 || high < low || high > 10000) {
            *why = "not a range MIN-MAX of milliseconds from 0 to 10000";
            return false;
        }
        options->faults.minDelay = static_cast<int>(low);
        options->faults.maxDelay = static_cast<int>(high);
        return true;
    }
    for (const NumberOption& option : kNumberOptions) {
        if (std::strcmp(name, option.name) == 0) {
            long n = 0;
            if (!Number(value, option.low, option.high, &n)) {
                *why = option.what;
                return false;
            }
            option.store(options, n);
            return true;
        }
    }
    *refused = name;
    *why = "not an option";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    Options options;
    if (!Number(argv[1], 1, 65535, &options.serverPort)) {
        return Usage((std::string("SERVER_PORT ") + argv[1]).c_str(), "not a port from 1 to 65535");
    }
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) {
            return Usage(argv[i], "it needs a value");
        }
        std::string refused;
        const char* why = nullptr;
        if (!ReadOption(argv[i], argv[i + 1], &options, &refused, &why)) {
            return Usage(refused.c_str(), why);
        }
    }
    NETRelay relay;
    if (!relay.Start(NETAddress{NET_LOOPBACK, static_cast<unsigned short>(options.serverPort)}, options.faults,
                     static_cast<unsigned short>(options.listen))) {
        std::fprintf(stderr, "snow_net_relay: cannot bind the relay's ports\n");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("snow_net_relay: clients send to 127.0.0.1:%u for 127.0.0.1:%ld\n", relay.GetClientPort(),
                options.serverPort);
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    while (!s_bStop.load() && (options.seconds == 0 || std::chrono::steady_clock::now() < end)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    relay.Stop();
    const NETRelay::Counts counts = relay.GetCounts();
    std::printf("snow_net_relay: %d passed, %d dropped, %d duplicated, %d reordered\n", counts.passed, counts.dropped,
                counts.duplicated, counts.reordered);
    return 0;
}
