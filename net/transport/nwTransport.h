#pragma once
// The datagram endpoint under a socket: sends and receives whole packets to and from peer addresses.

#include "core/memory/cPoolObject.h"
#include "net/transport/nwAddress.h"
#include "net/transport/nwPacket.h"

// Which transport to make: 0 none (the console's answer), or one of the platform stand-in's endpoints.
enum nwTransportType : int
{
    kTransportNone = 0,
    kTransportUdp = 1,  // UDP on the host's loopback address
    kTransportLink = 2, // the stand-in's in-memory link
};

class nwTransport : public cPoolObject
{
public:
    // A transport of the type bound to port (0: any free port), or null when none can be made; type 0
    // makes nothing.
    static nwTransport* Create(nwTransportType type, unsigned short port);
    // Destroys transport through its virtual destructor; null does nothing.
    static void Destroy(nwTransport* transport);

    // Sends the packet's bytes (its bit count rounded up) to address. A packet holding no byte is not
    // sent and counts as sent; false means refused.
    bool Send(const nwAddress& address, const nwOutPacket& packet);
    // Clears the address, the size and the packet's read position, then takes one waiting packet: true
    // with its bytes in the packet, its sender and its size in bytes.
    bool Receive(nwInPacket* packet, nwAddress* address, int* size);

    // The transport's own address (no caller in the network layer; tests and tools use it).
    virtual bool GetLocalAddress(nwAddress* address) const = 0;
    // Parses a text address such as "host:port" into address.
    virtual bool AddressFromString(const char* text, nwAddress* address) const = 0;
    // The port the transport is bound to (no caller in the network layer).
    virtual unsigned short GetPort() const = 0;
    // Delivers size bytes to address; false when refused.
    virtual bool SendTo(const nwAddress& address, const void* bytes, int size) = 0;
    // Takes one waiting packet into the packet's buffer and leaves its read position after the transport's
    // header; false when none waits.
    virtual bool ReceiveFrom(nwInPacket* packet, nwAddress* address, int* size) = 0;
    // Writes the transport's header at the start of every outgoing packet (possibly nothing).
    virtual void BeginPacket(nwOutPacket& packet) = 0;
    // Called once in each flushed packet after the method-0 block; may append data of the transport's own.
    virtual void PacketHook(nwOutPacket& packet) = 0;
    virtual ~nwTransport() = default;

protected:
    nwTransport() = default;
};
