/*
 * Gives callers one datagram interface over two carriers, a UDP socket or a port of the in-memory
 * link. NETOpen makes the endpoint and enters it in a set, sending and receiving branch on its
 * kind and note the traffic in a bounded log, and NETClose takes it out of the set and frees it.
 * Around this sit process-wide settings: atomics for single values, and a mutex each for the
 * texts, the log, the open set and the reserved port. Reset restores the settings but leaves open
 * endpoints and the link's clock alone.
 */
#include "platform/net/NET.h"

#include "platform/net/NETInternal.h"
#include "platform/net/NetControl.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>

using namespace platform::net;

// The kind decides which of fd and link is in use; the other stays at -1 or null. The port is the
// one really bound, even when the caller asked for 0.
struct NETEndpoint
{
    int kind;
    unsigned short port;
    int fd;
    detail::LinkPort* link;
};

namespace {

std::atomic<int> s_gameTransport{0};
std::atomic<bool> s_bPlatformUpdate{true};
std::atomic<bool> s_bRefuseSends{false};
std::atomic<bool> s_bOpenFails{false};
// The interface texts, set by tests and start-up and read by the facade's queries.
std::mutex s_interfaceLock;
// Indexed by InterfaceText cast to int, so its values must stay within 0 to 3.
std::string s_interfaceTexts[4];
std::atomic<int> s_lastInterfaceIndex{0};

struct Log
{
    std::mutex mutex;
    std::deque<LogEntry> entries;
};

// Every open endpoint. Endpoints are owned by whatever opened them (an engine transport in a memory pool
// the leak checker does not look into); the set keeps them in view and lets NETClose refuse a stranger.
struct Open
{
    std::mutex mutex;
    std::set<NETEndpoint*> endpoints;
};

// Never destroyed: an endpoint may be closed by a static object's destructor at exit.
Open& GetOpen()
{
    static Open* s_open = new Open();
    return *s_open;
}

// A UDP port bound ahead of its endpoint, held until a UDP endpoint opens on it.
struct Reserved
{
    std::mutex mutex;
    int fd = -1;
    unsigned short port = 0;
};

// Allocated once and never freed, so it outlives static destructors, as the open set does.
Reserved& GetReserved()
{
    static Reserved* s_reserved = new Reserved();
    return *s_reserved;
}

// Closes the reserved socket; the caller holds its lock.
void Release(Reserved& reserved)
{
    // Also reached with nothing reserved, when the descriptor passed is -1.
    detail::UdpClose(reserved.fd);
    reserved.fd = -1;
    reserved.port = 0;
}

// The reserved socket when port is the reserved one, handed over; -1 otherwise.
int TakeReserved(unsigned short port)
{
    Reserved& reserved = GetReserved();
    std::lock_guard<std::mutex> lock(reserved.mutex);
    // Port 0 asks for any port and also marks an empty reservation, so it must never count as a
    // match.
    if (port == 0 || port != reserved.port) {
        return -1;
    }
    const int fd = reserved.fd;
    // The caller owns the socket from here on. Forgetting it keeps a later Release from closing a
    // descriptor that an endpoint is using.
    reserved.fd = -1;
    reserved.port = 0;
    return fd;
}

Log& GetLogStore()
{
    static Log* s_log = new Log();
    return *s_log;
}

// At kLogLimit entries the oldest makes room, so the log keeps the latest traffic and its size
// stays bounded.
void Note(const LogEntry& entry)
{
    Log& log = GetLogStore();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.entries.size() == kLogLimit) {
        log.entries.pop_front();
    }
    log.entries.push_back(entry);
}

NETAddress Own(const NETEndpoint* endpoint)
{
    return NETAddress{NET_LOOPBACK, endpoint->port};
}

// A decimal number of at most max from text, up to the first character that is no digit; false for no digits.
bool ParseNumber(const char*& text, unsigned int max, unsigned int* value)
{
    unsigned int n = 0;
    const char* start = text;
    while (*text >= '0' && *text <= '9') {
        n = n * 10 + static_cast<unsigned int>(*text - '0');
        // Checked after every digit, so n cannot overflow: with max 65535 it reaches at most
        // 655359 before the refusal. For "256" with max 255 it goes 2, 25, 256 and fails.
        if (n > max) {
            return false;
        }
        ++text;
    }
    *value = n;
    return text != start;
}

} // namespace

NETEndpoint* NETOpen(int kind, unsigned short port)
{
    if (s_bOpenFails.load()) {
        return nullptr;
    }
    NETEndpoint endpoint{kind, 0, -1, nullptr};
    if (kind == NET_KIND_UDP) {
        // A reserved port is already bound, so its socket is taken over instead of binding the
        // port a second time.
        endpoint.fd = TakeReserved(port);
        if (endpoint.fd >= 0) {
            endpoint.port = port;
        } else {
            endpoint.fd = detail::UdpOpen(port, &endpoint.port);
        }
        if (endpoint.fd < 0) {
            return nullptr;
        }
    } else if (kind == NET_KIND_LINK) {
        endpoint.link = detail::LinkOpen(port, &endpoint.port);
        if (endpoint.link == nullptr) {
            return nullptr;
        }
    } else {
        return nullptr;
    }
    // Allocated only once the socket or link port exists, so the failure returns above have
    // nothing to free.
    NETEndpoint* opened = new NETEndpoint(endpoint);
    Open& open = GetOpen();
    std::lock_guard<std::mutex> lock(open.mutex);
    open.endpoints.insert(opened);
    return opened;
}

void NETClose(NETEndpoint* endpoint)
{
    {
        Open& open = GetOpen();
        std::lock_guard<std::mutex> lock(open.mutex);
        // Looks up the pointer's value without dereferencing it, so null, an unknown pointer or
        // one already closed returns here. The lock is released before the socket or port is
        // closed.
        if (open.endpoints.erase(endpoint) == 0) {
            return;
        }
    }
    if (endpoint->kind == NET_KIND_UDP) {
        detail::UdpClose(endpoint->fd);
    } else {
        detail::LinkClose(endpoint->link);
    }
    delete endpoint;
}

int NETGetKind(const NETEndpoint* endpoint)
{
    return endpoint != nullptr ? endpoint->kind : NET_KIND_NONE;
}

unsigned short NETGetPort(const NETEndpoint* endpoint)
{
    return endpoint != nullptr ? endpoint->port : 0;
}

bool NETSend(NETEndpoint* endpoint, const NETAddress& to, const void* data, int size)
{
    if (endpoint == nullptr) {
        return false;
    }
    bool sent = false;
    // A datagram that fails these checks is not returned early: it falls through and is logged as
    // refused.
    if (size > 0 && size <= NET_MAX_DATAGRAM && data != nullptr && !s_bRefuseSends.load()) {
        if (endpoint->kind == NET_KIND_UDP) {
            sent = detail::UdpSend(endpoint->fd, to, data, size);
        } else {
            // The link reports no result, so a datagram it drops or that has no listener still
            // counts as sent.
            detail::LinkSend(endpoint->link, to, data, size);
            sent = true;
        }
    }
    Note(LogEntry{endpoint->kind, true, !sent, Own(endpoint), to, size});
    return sent;
}

int NETReceive(NETEndpoint* endpoint, void* buffer, int capacity, NETAddress* from)
{
    if (endpoint == nullptr || buffer == nullptr || from == nullptr || capacity <= 0) {
        return -1;
    }
    const int size = endpoint->kind == NET_KIND_UDP ? detail::UdpReceive(endpoint->fd, buffer, capacity, from)
                                                    : detail::LinkReceive(endpoint->link, buffer, capacity, from);
    if (size >= 0) {
        // Only a delivered datagram is logged, so polling an idle endpoint does not push older
        // entries out.
        Note(LogEntry{endpoint->kind, false, false, *from, Own(endpoint), size});
    }
    return size;
}

bool NETParseAddress(const char* text, NETAddress* address)
{
    if (text == nullptr || address == nullptr) {
        return false;
    }
    unsigned int ip = 0;
    const char* p = text;
    if (std::strncmp(p, "localhost:", 10) == 0) {
        ip = NET_LOOPBACK;
        p += 10;
    } else {
        for (int i = 0; i < 4; ++i) {
            unsigned int part = 0;
            // The first three parts must end in a dot and the fourth in a colon, which the
            // increment below then steps over.
            if (!ParseNumber(p, 255, &part) || *p != (i < 3 ? '.' : ':')) {
                return false;
            }
            ip = (ip << 8) | part;
            ++p;
        }
        // Only the loopback network: a text from outside must not reach another machine.
        if ((ip >> 24) != 127u) {
            return false;
        }
    }
    unsigned int port = 0;
    if (!ParseNumber(p, 65535, &port) || *p != '\0' || port == 0) {
        return false;
    }
    // Written only after every check has passed, so a failed parse leaves the caller's address
    // untouched.
    address->ip = ip;
    address->port = static_cast<unsigned short>(port);
    return true;
}

namespace platform::net {

void SetGameTransport(int type)
{
    s_gameTransport.store(type);
}

int GetGameTransport()
{
    return s_gameTransport.load();
}

void SetPlatformUpdateResult(bool result)
{
    s_bPlatformUpdate.store(result);
}

bool GetPlatformUpdateResult()
{
    return s_bPlatformUpdate.load();
}

void SetInterfaceText(InterfaceText which, const std::string& text)
{
    const std::lock_guard<std::mutex> lock(s_interfaceLock);
    s_interfaceTexts[static_cast<int>(which)] = text;
}

// Cuts the text to size - 1 bytes and always terminates it: "abcdef" into 4 bytes gives "abc". The
// lock is held through the copy because a concurrent SetInterfaceText may replace the string's
// storage.
void CopyInterfaceText(InterfaceText which, char* buffer, int size)
{
    if (buffer == nullptr || size < 1) {
        return;
    }
    const std::lock_guard<std::mutex> lock(s_interfaceLock);
    const std::string& text = s_interfaceTexts[static_cast<int>(which)];
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

void NoteInterfaceIndex(int index)
{
    s_lastInterfaceIndex.store(index);
}

int GetLastInterfaceIndex()
{
    return s_lastInterfaceIndex.load();
}

void SetRefuseSends(bool refuse)
{
    s_bRefuseSends.store(refuse);
}

void SetOpenFails(bool fail)
{
    s_bOpenFails.store(fail);
}

// The old reservation goes first, so the same port can be reserved again; if the bind then fails,
// nothing is reserved. With port 0 the host chooses, and the returned number is the one to hand to
// NETOpen.
unsigned short ReserveUdpPort(unsigned short port)
{
    Reserved& reserved = GetReserved();
    std::lock_guard<std::mutex> lock(reserved.mutex);
    Release(reserved);
    unsigned short bound = 0;
    const int fd = detail::UdpOpen(port, &bound);
    if (fd < 0) {
        return 0;
    }
    reserved.fd = fd;
    reserved.port = bound;
    return bound;
}

void SetLinkFaults(const Faults& faults)
{
    detail::LinkSetFaults(faults);
}

// Zero ticks leaves the clock where it is but still releases the datagrams held back for
// reordering.
void AdvanceLink(int ticks)
{
    detail::LinkAdvance(ticks);
}

int GetLinkTime()
{
    return detail::LinkTime();
}

std::vector<LogEntry> GetLog()
{
    Log& log = GetLogStore();
    std::lock_guard<std::mutex> lock(log.mutex);
    return std::vector<LogEntry>(log.entries.begin(), log.entries.end());
}

void ClearLog()
{
    Log& log = GetLogStore();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.entries.clear();
}

void Reset()
{
    s_gameTransport.store(0);
    s_bPlatformUpdate.store(true);
    s_bRefuseSends.store(false);
    s_bOpenFails.store(false);
    {
        const std::lock_guard<std::mutex> lock(s_interfaceLock);
        for (std::string& text : s_interfaceTexts) {
            text.clear();
        }
    }
    s_lastInterfaceIndex.store(0);
    {
        Reserved& reserved = GetReserved();
        const std::lock_guard<std::mutex> lock(reserved.mutex);
        Release(reserved);
    }
    detail::LinkSetFaults(Faults());
    // Takes the log's lock itself, so it must not be called with that lock held.
    ClearLog();
}

} // namespace platform::net

namespace platform::net::detail {

// A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
FaultDice::FaultDice(const Faults& faults) : m_faults(faults), m_state(faults.seed != 0 ? faults.seed : 1u) {}

unsigned int FaultDice::Next()
{
    // xorshift32: small, and its own, so the engine's generators are left alone.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

// A percentage of 0 or less draws no number, so a fault that is switched off does not shift the
// sequence for the others. The remainder is at most 99, so 100 always hits.
bool FaultDice::Roll(int percent)
{
    return percent > 0 && static_cast<int>(Next() % 100u) < percent;
}

// A negative minimum counts as 0 and a maximum below the minimum is raised to it. Delays 2 to 5
// give 2 + Next() % 4, both ends included; equal bounds draw no number.
int FaultDice::Delay()
{
    const int low = m_faults.minDelay > 0 ? m_faults.minDelay : 0;
    const int high = m_faults.maxDelay > low ? m_faults.maxDelay : low;
    if (high == low) {
        return low;
    }
    return low + static_cast<int>(Next() % static_cast<unsigned int>(high - low + 1));
}

} // namespace platform::net::detail
