#pragma once
// A UDP relay between two loopback peers with seeded faults: a client sends to the relay's client port, the
// relay passes the datagram on to the server from a port of its own and passes the server's answers back
// to the last client it heard. It runs on a thread of its own until stopped.

#include "platform/net/NET.h"
#include "platform/net/NetControl.h"

#include <atomic>
#include <thread>

class NETRelay
{
public:
    // What the relay did with the datagrams it got.
    struct Counts
    {
        int passed;
        int dropped;
        int duplicated;
        int reordered;
    };

    NETRelay() = default;
    // Stops the relay.
    ~NETRelay();
    NETRelay(const NETRelay&) = delete;
    NETRelay& operator=(const NETRelay&) = delete;

    // Binds the client port (0: ephemeral) and a server-side port and starts the thread; delays are in
    // milliseconds. False when a port cannot be bound or the relay already runs.
    bool Start(const NETAddress& server, const platform::net::Faults& faults, unsigned short clientPort = 0);
    // Stops the thread and closes the ports; what the relay held back is dropped.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    // The port clients send to.
    unsigned short GetClientPort() const { return m_clientPort; }
    Counts GetCounts() const;

private:
    void Run(platform::net::Faults faults);

    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    int m_clientFd = -1;
    int m_serverFd = -1;
    unsigned short m_clientPort = 0;
    NETAddress m_server{};
    std::atomic<int> m_passed{0};
    std::atomic<int> m_dropped{0};
    std::atomic<int> m_duplicated{0};
    std::atomic<int> m_reordered{0};
};
