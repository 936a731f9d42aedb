/*
 * Makes transports over platform endpoints and puts the shared checks in front of the virtual
 * SendTo and ReceiveFrom. Callers use Send and Receive, so each transport implements just the
 * delivery itself.
 */
#include "net/transport/nwTransport.h"

#include "net/network/nwNetwork.h"
#include "net/transport/nwPlatformTransport.h"
#include "platform/net/NET.h"

nwTransport* nwTransport::Create(nwTransportType type, unsigned short port)
{
    if (type != kTransportUdp && type != kTransportLink) {
        return nullptr;
    }
    NETEndpoint* endpoint = NETOpen(type == kTransportUdp ? NET_KIND_UDP : NET_KIND_LINK, port);
    if (endpoint == nullptr) {
        return nullptr;
    }
    nwTransport* transport = new (nwNetwork::GetMemPool(), "nwTransport", __LINE__) nwPlatformTransport(endpoint);
    if (transport == nullptr) {
        // No transport took the endpoint over, so it has to be closed here or it would stay open.
        NETClose(endpoint);
    }
    return transport;
}

void nwTransport::Destroy(nwTransport* transport)
{
    delete transport;
}

bool nwTransport::Send(const nwAddress& address, const nwOutPacket& packet)
{
    const int size = packet.GetByteSize();
    if (size <= 0) {
        return true;
    }
    if (packet.HasOverflowed() || size > nwOutPacket::kSize) {
        return false;
    }
    return SendTo(address, packet.GetBuffer(), size);
}

bool nwTransport::Receive(nwInPacket* packet, nwAddress* address, int* size)
{
    // Cleared first, so that the previous packet's sender and size are not left standing when
    // nothing is waiting.
    address->Clear();
    *size = 0;
    packet->SetSize(0);
    return ReceiveFrom(packet, address, size);
}
