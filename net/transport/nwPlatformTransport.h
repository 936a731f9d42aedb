#pragma once
// The transport over the platform stand-in's datagram endpoints: real UDP on the loopback address, or the
// in-memory link. Packets carry no header of their own.

#include "net/transport/nwTransport.h"

struct NETEndpoint;

class nwPlatformTransport : public nwTransport
{
public:
    // Takes the endpoint over; it is closed with the transport.
    explicit nwPlatformTransport(NETEndpoint* endpoint) : m_pEndpoint(endpoint) {}
    ~nwPlatformTransport() override;

    // nwTransport: the loopback address and the bound port.
    bool GetLocalAddress(nwAddress* address) const override;
    // nwTransport: "host:port", host a 127.x.y.z address or "localhost"; nothing is looked up by name.
    bool AddressFromString(const char* text, nwAddress* address) const override;
    unsigned short GetPort() const override;                                      // nwTransport
    bool SendTo(const nwAddress& address, const void* bytes, int size) override;  // nwTransport
    bool ReceiveFrom(nwInPacket* packet, nwAddress* address, int* size) override; // nwTransport
    void BeginPacket(nwOutPacket&) override {}                                    // nwTransport
    void PacketHook(nwOutPacket&) override {}                                     // nwTransport

private:
    NETEndpoint* m_pEndpoint;
};
