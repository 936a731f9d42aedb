#pragma once
// Inside the network stand-in: what its two kinds of endpoint and its relay share. Engine code never
// includes this.

#include "platform/net/NET.h"
#include "platform/net/NetControl.h"

namespace platform::net::detail {

// Host UDP sockets on the loopback address (NETUdp.cpp). A socket is non-blocking; its descriptor, or -1.
int UdpOpen(unsigned short port, unsigned short* bound);
void UdpClose(int fd);
// False when the host refuses the datagram.
bool UdpSend(int fd, const NETAddress& to, const void* data, int size);
// One waiting datagram of at most capacity bytes from the loopback network, or -1.
int UdpReceive(int fd, void* buffer, int capacity, NETAddress* from);

// Ports of the in-memory link (NETLink.cpp).
struct LinkPort;
LinkPort* LinkOpen(unsigned short port, unsigned short* bound);
void LinkClose(LinkPort* port);
void LinkSend(LinkPort* port, const NETAddress& to, const void* data, int size);
int LinkReceive(LinkPort* port, void* buffer, int capacity, NETAddress* from);
void LinkSetFaults(const Faults& faults);
void LinkAdvance(int ticks);
int LinkTime();

// The faults' own generator: the same seed draws the same faults, whatever else draws random numbers.
class FaultDice
{
public:
    explicit FaultDice(const Faults& faults = Faults());

    bool Drop() { return Roll(m_faults.dropPercent); }
    bool Duplicate() { return Roll(m_faults.duplicatePercent); }
    bool Reorder() { return Roll(m_faults.reorderPercent); }
    // A delay from minDelay to maxDelay (0 when both are 0).
    int Delay();

private:
    bool Roll(int percent);
    unsigned int Next();

    Faults m_faults;
    unsigned int m_state;
};

} // namespace platform::net::detail
