#pragma once
// Test and start-up controls of the network stand-in. Nothing in the engine calls these.

#include "platform/net/NET.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform::net {

// The transport type the engine's game socket is made with (what the network facade's platform query
// answers): 0 (none, the console's answer) by default, NET_KIND_UDP or NET_KIND_LINK.
void SetGameTransport(int type);
int GetGameTransport();

// What the platform's per-frame network update answers (true by default); false stops the rest of the
// engine's network update.
void SetPlatformUpdateResult(bool result);
bool GetPlatformUpdateResult();

// The texts the network facade's interface queries copy: the interface's name (one for every interface
// number), its status, the last error's text and the online service's user agreement. All empty by
// default, as on the console.
enum class InterfaceText
{
    kName,
    kStatus,
    kLastError,
    kEula,
};
void SetInterfaceText(InterfaceText which, const std::string& text);
// Copies the text into buffer (size bytes): at most size - 1 characters, always terminated.
void CopyInterfaceText(InterfaceText which, char* buffer, int size);
// The interface number the last name query asked for (0 before any).
void NoteInterfaceIndex(int index);
int GetLastInterfaceIndex();

// Binds a UDP port on the loopback address now (0: a free one) and holds it until a UDP endpoint opens on that
// port, which takes it over with whatever has arrived meanwhile: a program can tell its port before it opens its
// endpoint. Answers the port, 0 when it cannot be bound. A new reservation and Reset let the one held go.
unsigned short ReserveUdpPort(unsigned short port);

// While set, every send is refused (NETSend answers false).
void SetRefuseSends(bool refuse);
// While set, every endpoint fails to open.
void SetOpenFails(bool fail);

// Faults of the in-memory link (and of a relay), drawn from their own generator seeded with seed, so a
// run repeats itself. Percentages are of the datagrams sent; a delay is in link ticks (milliseconds for a
// relay), drawn evenly from minDelay to maxDelay.
struct Faults
{
    unsigned int seed = 1;
    int dropPercent = 0;
    int duplicatePercent = 0;
    // A reordered datagram overtakes the one sent before it when that one still waits.
    int reorderPercent = 0;
    int minDelay = 0;
    int maxDelay = 0;
};
// Sets the link's faults and restarts their generator.
void SetLinkFaults(const Faults& faults);
// Moves the link's clock on; datagrams whose delay has passed can then be received.
void AdvanceLink(int ticks);
int GetLinkTime();

// One datagram as the stand-in saw it: sent (or refused) by an endpoint, or received by one.
struct LogEntry
{
    int kind;     // NETKind of the endpoint
    bool sent;    // a send (true) or a receipt (false)
    bool refused; // a refused send
    NETAddress from;
    NETAddress to;
    int size;
};
// The log keeps only the most recent datagrams, so that a long run or a fuzzer does not grow it.
constexpr std::size_t kLogLimit = 1024;
std::vector<LogEntry> GetLog();
void ClearLog();

// Controls, interface texts, link faults, the link's clock and the log back to their defaults; a reserved port
// goes. Open endpoints stay.
void Reset();

} // namespace platform::net
