// The stand-in's in-memory link: ports in one process that pass datagrams on a tick clock the tests move,
// with seeded drops, delays, reordering and duplicates.

#include "platform/net/NETInternal.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace platform::net::detail {

namespace {

struct Datagram
{
    int due;
    NETAddress from;
    int size;
    unsigned char bytes[NET_MAX_DATAGRAM];
};

// Ephemeral ports come from the range the hosts use for theirs.
constexpr unsigned short kFirstEphemeral = 49152;

} // namespace

struct LinkPort
{
    unsigned short port;
    // Waiting datagrams in the order they are received, each due at its tick.
    std::deque<Datagram> queue;
    // A reordered datagram held back until the next one to this port is queued, or the clock moves.
    bool bHeld = false;
    Datagram held;
};

namespace {

struct Link
{
    std::mutex mutex;
    std::map<unsigned short, LinkPort*> ports;
    unsigned short nextEphemeral = kFirstEphemeral;
    int time = 0;
    FaultDice dice;
};

// Never destroyed: a port may be closed by a static object's destructor at exit.
Link& GetLink()
{
    static Link* s_link = new Link();
    return *s_link;
}

// Queues in due order; a datagram due with others goes after them.
void Queue(LinkPort& port, const Datagram& datagram)
{
    auto at = port.queue.end();
    while (at != port.queue.begin() && (at - 1)->due > datagram.due) {
        --at;
    }
    port.queue.insert(at, datagram);
}

void ReleaseHeld(LinkPort& port)
{
    if (port.bHeld) {
        port.bHeld = false;
        Queue(port, port.held);
    }
}

} // namespace

LinkPort* LinkOpen(unsigned short port, unsigned short* bound)
{
    Link& link = GetLink();
    std::lock_guard<std::mutex> lock(link.mutex);
    if (port == 0) {
        for (int tries = 0; tries < 65536 - kFirstEphemeral && port == 0; ++tries) {
            const unsigned short candidate = link.nextEphemeral;
            link.nextEphemeral = candidate == 65535 ? kFirstEphemeral : static_cast<unsigned short>(candidate + 1);
            if (link.ports.count(candidate) == 0) {
                port = candidate;
            }
        }
        if (port == 0) {
            return nullptr;
        }
    } else if (link.ports.count(port) != 0) {
        return nullptr;
    }
    LinkPort* created = new LinkPort();
    created->port = port;
    link.ports[port] = created;
    *bound = port;
    return created;
}

void LinkClose(LinkPort* port)
{
    if (port == nullptr) {
        return;
    }
    Link& link = GetLink();
    {
        std::lock_guard<std::mutex> lock(link.mutex);
        link.ports.erase(port->port);
    }
    delete port;
}

void LinkSend(LinkPort* port, const NETAddress& to, const void* data, int size)
{
    Link& link = GetLink();
    std::lock_guard<std::mutex> lock(link.mutex);
    const auto found = link.ports.find(to.port);
    // As on a network: nobody at the address, or a drop, and the datagram is gone without a word.
    if ((to.ip >> 24) != 127u || found == link.ports.end() || link.dice.Drop()) {
        return;
    }
    LinkPort& target = *found->second;
    Datagram datagram;
    datagram.from = NETAddress{NET_LOOPBACK, port->port};
    datagram.size = size;
    std::memcpy(datagram.bytes, data, static_cast<size_t>(size));
    const int copies = link.dice.Duplicate() ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        datagram.due = link.time + link.dice.Delay();
        if (link.dice.Reorder()) {
            ReleaseHeld(target);
            target.held = datagram;
            target.bHeld = true;
            continue;
        }
        Queue(target, datagram);
        ReleaseHeld(target);
    }
}

int LinkReceive(LinkPort* port, void* buffer, int capacity, NETAddress* from)
{
    Link& link = GetLink();
    std::lock_guard<std::mutex> lock(link.mutex);
    while (!port->queue.empty() && port->queue.front().due <= link.time) {
        const Datagram& front = port->queue.front();
        if (front.size > capacity) {
            port->queue.pop_front();
            continue;
        }
        std::memcpy(buffer, front.bytes, static_cast<size_t>(front.size));
        *from = front.from;
        const int size = front.size;
        port->queue.pop_front();
        return size;
    }
    return -1;
}

void LinkSetFaults(const Faults& faults)
{
    Link& link = GetLink();
    std::lock_guard<std::mutex> lock(link.mutex);
    link.dice = FaultDice(faults);
}

void LinkAdvance(int ticks)
{
    Link& link = GetLink();
    std::lock_guard<std::mutex> lock(link.mutex);
    if (ticks > 0) {
        link.time += ticks;
    }
    for (auto& entry : link.ports) {
        ReleaseHeld(*entry.second);
    }
}

int LinkTime()
{
    Link& link = GetLink();
    std::lock_guard<std::mutex> lock(link.mutex);
    return link.time;
}

} // namespace platform::net::detail
