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
#include <thread>

namespace {

std::atomic<bool> s_bStop{false};

void OnSignal(int)
{
    s_bStop.store(true);
}

int Usage()
{
    std::fprintf(stderr, "usage: snow_net_relay SERVER_PORT [--listen PORT] [--seed N] [--drop P] [--duplicate P] "
                         "[--reorder P] [--delay MIN-MAX] [--seconds N]\n");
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

} // namespace

int main(int argc, char** argv)
{
    long serverPort = 0;
    if (argc < 2 || !Number(argv[1], 1, 65535, &serverPort)) {
        return Usage();
    }
    long listen = 0;
    long seconds = 0;
    platform::net::Faults faults;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) {
            return Usage();
        }
        const char* name = argv[i];
        const char* value = argv[i + 1];
        long n = 0;
        if (std::strcmp(name, "--delay") == 0) {
            long low = 0;
            long high = 0;
            if (std::sscanf(value, "%ld-%ld", &low, &high) != 2 || low < 0 || high < low || high > 10000) {
                return Usage();
            }
            faults.minDelay = static_cast<int>(low);
            faults.maxDelay = static_cast<int>(high);
        } else if (std::strcmp(name, "--listen") == 0 && Number(value, 0, 65535, &n)) {
            listen = n;
        } else if (std::strcmp(name, "--seed") == 0 && Number(value, 0, 0x7FFFFFFF, &n)) {
            faults.seed = static_cast<unsigned int>(n);
        } else if (std::strcmp(name, "--drop") == 0 && Number(value, 0, 100, &n)) {
            faults.dropPercent = static_cast<int>(n);
        } else if (std::strcmp(name, "--duplicate") == 0 && Number(value, 0, 100, &n)) {
            faults.duplicatePercent = static_cast<int>(n);
        } else if (std::strcmp(name, "--reorder") == 0 && Number(value, 0, 100, &n)) {
            faults.reorderPercent = static_cast<int>(n);
        } else if (std::strcmp(name, "--seconds") == 0 && Number(value, 0, 86400, &n)) {
            seconds = n;
        } else {
            return Usage();
        }
    }
    NETRelay relay;
    if (!relay.Start(NETAddress{NET_LOOPBACK, static_cast<unsigned short>(serverPort)}, faults,
                     static_cast<unsigned short>(listen))) {
        std::fprintf(stderr, "snow_net_relay: cannot bind the relay's ports\n");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("snow_net_relay: clients send to 127.0.0.1:%u for 127.0.0.1:%ld\n", relay.GetClientPort(), serverPort);
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!s_bStop.load() && (seconds == 0 || std::chrono::steady_clock::now() < end)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    relay.Stop();
    const NETRelay::Counts counts = relay.GetCounts();
    std::printf("snow_net_relay: %d passed, %d dropped, %d duplicated, %d reordered\n", counts.passed, counts.dropped,
                counts.duplicated, counts.reordered);
    return 0;
}
