/*
 * Carries whole datagrams between the network layer and one platform endpoint. Outgoing addresses
 * are checked and narrowed to the platform's IP and port, and incoming ones are widened back to
 * five words. The endpoint stays open until the destructor closes it.
 */
#include "net/transport/nwPlatformTransport.h"

#include "platform/net/NET.h"

namespace {

// Words 0 and 1 hold the peer's IPv4 address and port; the others stay zero.
nwAddress FromPlatform(const NETAddress& address)
{
    nwAddress out;
    out.m_words[0] = address.ip;
    out.m_words[1] = address.port;
    return out;
}

NETAddress ToPlatform(const nwAddress& address)
{
    // The cast keeps 16 bits of word 1, so 0x10050 would turn into port 0x50; SendTo refuses such
    // addresses before converting.
    return NETAddress{address.m_words[0], static_cast<unsigned short>(address.m_words[1])};
}

} // namespace

nwPlatformTransport::~nwPlatformTransport()
{
    NETClose(m_pEndpoint);
}

bool nwPlatformTransport::GetLocalAddress(nwAddress* address) const
{
    *address = FromPlatform(NETAddress{NET_LOOPBACK, NETGetPort(m_pEndpoint)});
    return true;
}

bool nwPlatformTransport::AddressFromString(const char* text, nwAddress* address) const
{
    NETAddress parsed{};
    if (!NETParseAddress(text, &parsed)) {
        return false;
    }
    *address = FromPlatform(parsed);
    return true;
}

unsigned short nwPlatformTransport::GetPort() const
{
    return NETGetPort(m_pEndpoint);
}

bool nwPlatformTransport::SendTo(const nwAddress& address, const void* bytes, int size)
{
    // An address of another form (words beyond the port) names no peer of this transport.
    if (address.m_words[1] > 0xFFFFu || address.m_words[2] != 0 || address.m_words[3] != 0 || address.m_words[4] != 0) {
        return false;
    }
    return NETSend(m_pEndpoint, ToPlatform(address), bytes, size);
}

bool nwPlatformTransport::ReceiveFrom(nwInPacket* packet, nwAddress* address, int* size)
{
    NETAddress from{};
    const int received = NETReceive(m_pEndpoint, packet->GetBytes(), nwInPacket::kSize, &from);
    // Zero passes as a packet without bytes; a negative count returns false and leaves address and
    // size untouched.
    if (received < 0) {
        return false;
    }
    // Rebuilding the stream puts the read position at bit 0, right for a transport without a
    // header.
    packet->SetSize(received);
    *address = FromPlatform(from);
    *size = received;
    return true;
}
