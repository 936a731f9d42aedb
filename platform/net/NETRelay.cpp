/*
 * Relays datagrams on one thread that owns both sockets and all the queues, so only the stop flag
 * and the counters need to be atomic. Each pass waits briefly for input, drains both sockets,
 * rolls the faults for each datagram, queues the survivors with a due time and sends those that
 * are due. Start opens the sockets and stores the server address before the thread exists, and
 * Stop joins the thread before it closes them. Whatever is still queued when the loop ends is lost
 * with Run's locals.
 */
#include "platform/net/NETRelay.h"

#include "platform/net/NETInternal.h"

#include <chrono>
#include <cstring>
#include <poll.h>
#include <vector>

using namespace platform::net;

namespace {

using Clock = std::chrono::steady_clock;

// A reordered datagram goes out at the latest after this long, when nothing follows it.
constexpr auto kHoldLimit = std::chrono::milliseconds(20);

struct Pending
{
    Clock::time_point due;
    bool toServer;
    int size;
    unsigned char bytes[NET_MAX_DATAGRAM];
};

} // namespace

NETRelay::~NETRelay()
{
    Stop();
}

// The counters are not cleared here, so a relay started again goes on counting from its earlier
// totals.
bool NETRelay::Start(const NETAddress& server, const Faults& faults, unsigned short clientPort)
{
    if (IsRunning()) {
        return false;
    }
    unsigned short serverSide = 0;
    m_clientFd = detail::UdpOpen(clientPort, &m_clientPort);
    m_serverFd = detail::UdpOpen(0, &serverSide);
    // One socket may have opened while the other failed. UdpClose ignores a negative descriptor,
    // so both can be handed to it.
    if (m_clientFd < 0 || m_serverFd < 0) {
        detail::UdpClose(m_clientFd);
        detail::UdpClose(m_serverFd);
        m_clientFd = m_serverFd = -1;
        return false;
    }
    m_server = server;
    // The flag is still true after an earlier Stop, and Run would leave its loop at once if it
    // were not cleared before the thread starts.
    m_bStop.store(false);
    m_thread = std::thread(&NETRelay::Run, this, faults);
    return true;
}

void NETRelay::Stop()
{
    if (!IsRunning()) {
        return;
    }
    m_bStop.store(true);
    // Run polls and reads these descriptors until it returns, so they may be closed only after the
    // join.
    m_thread.join();
    detail::UdpClose(m_clientFd);
    detail::UdpClose(m_serverFd);
    m_clientFd = m_serverFd = -1;
}

NETRelay::Counts NETRelay::GetCounts() const
{
    return Counts{m_passed.load(), m_dropped.load(), m_duplicated.load(), m_reordered.load()};
}

void NETRelay::Run(Faults faults)
{
    detail::FaultDice dice(faults);
    std::vector<Pending> pending;
    // By direction (0 to the server, 1 to the client): a datagram held back until the next one goes.
    bool held[2] = {false, false};
    Pending heldDatagram[2];
    NETAddress client{0, 0};
    bool knowClient = false;
    Pending incoming;

    auto emit = [&](const Pending& p) {
        if (p.toServer) {
            detail::UdpSend(m_serverFd, m_server, p.bytes, p.size);
        } else if (knowClient) {
            // The client is looked up when the datagram leaves, not when it was queued, so a
            // delayed answer goes to whichever client was heard last by then.
            detail::UdpSend(m_clientFd, client, p.bytes, p.size);
        }
    };

    while (!m_bStop.load()) {
        // The 2 ms timeout lets the loop notice the stop flag and send delayed datagrams even when
        // no traffic arrives.
        pollfd fds[2] = {{m_clientFd, POLLIN, 0}, {m_serverFd, POLLIN, 0}};
        ::poll(fds, 2, 2);
        const Clock::time_point now = Clock::now();
        for (int side = 0; side < 2; ++side) {
            const int fd = side == 0 ? m_clientFd : m_serverFd;
            NETAddress from{};
            int size = 0;
            // A size of 0 is an empty datagram and is relayed too; only a negative size ends the
            // drain.
            while ((size = detail::UdpReceive(fd, incoming.bytes, NET_MAX_DATAGRAM, &from)) >= 0) {
                if (side == 0) {
                    client = from;
                    knowClient = true;
                } else if (from.ip != m_server.ip || from.port != m_server.port) {
                    // Only the server answers through the server side.
                    continue;
                }
                // The order of the draws is part of what a seed repeats: drop, duplicate, then
                // delay and reorder for each copy.
                if (dice.Drop()) {
                    m_dropped.fetch_add(1);
                    continue;
                }
                incoming.toServer = side == 0;
                incoming.size = size;
                const int copies = dice.Duplicate() ? 2 : 1;
                m_duplicated.fetch_add(copies - 1);
                for (int i = 0; i < copies; ++i) {
                    // Each copy draws its own delay, so a duplicate can arrive well apart from its
                    // twin. With a delay of 0 the copy is due at now and leaves in this same pass.
                    incoming.due = now + std::chrono::milliseconds(dice.Delay());
                    const int direction = side;
                    if (dice.Reorder()) {
                        m_reordered.fetch_add(1);
                        // There is one slot for each direction. A second reordered datagram moves
                        // the first into the queue, where it keeps the due time it was given when
                        // held.
                        if (held[direction]) {
                            pending.push_back(heldDatagram[direction]);
                        }
                        heldDatagram[direction] = incoming;
                        heldDatagram[direction].due = incoming.due + kHoldLimit;
                        held[direction] = true;
                        continue;
                    }
                    pending.push_back(incoming);
                    if (held[direction]) {
                        // After the one that overtook it.
                        heldDatagram[direction].due = incoming.due;
                        pending.push_back(heldDatagram[direction]);
                        held[direction] = false;
                    }
                }
            }
        }
        for (int direction = 0; direction < 2; ++direction) {
            if (held[direction] && heldDatagram[direction].due <= now) {
                pending.push_back(heldDatagram[direction]);
                held[direction] = false;
            }
        }
        // Due datagrams leave in the order they were queued.
        for (auto it = pending.begin(); it != pending.end();) {
            // A datagram not yet due does not block those behind it, so unequal delays alone can
            // also change the order.
            if (it->due <= now) {
                emit(*it);
                m_passed.fetch_add(1);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
}
