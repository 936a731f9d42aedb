#pragma once
// The network stand-in's datagram endpoints. The console has no network of its own here: an endpoint is
// either a real UDP socket bound to the host's loopback address or a port on an in-memory link that tests
// drive with a tick clock. Datagrams carry no header of the stand-in's; what a peer sends is what arrives.

// Kinds of endpoint.
enum NETKind : int
{
    NET_KIND_NONE = 0,
    NET_KIND_UDP = 1,  // a non-blocking UDP socket on 127.0.0.1
    NET_KIND_LINK = 2, // a port of the in-memory link
};

// The biggest datagram an endpoint sends or delivers; a bigger one is refused on sending and dropped on
// arrival.
constexpr int NET_MAX_DATAGRAM = 1200;

// The loopback address 127.0.0.1 in host byte order.
constexpr unsigned int NET_LOOPBACK = 0x7F000001u;

// A peer: an IPv4 address in host byte order and a port.
struct NETAddress
{
    unsigned int ip;
    unsigned short port;
};

struct NETEndpoint;

// Opens an endpoint of the kind bound to port on the loopback address (0: an ephemeral port chosen by the
// host or the link); null when it cannot be made (port taken, unknown kind, creation made to fail).
NETEndpoint* NETOpen(int kind, unsigned short port);
// Closes the endpoint; datagrams waiting for it are dropped. Null does nothing.
void NETClose(NETEndpoint* endpoint);
// The kind and the port the endpoint is bound to.
int NETGetKind(const NETEndpoint* endpoint);
unsigned short NETGetPort(const NETEndpoint* endpoint);
// Sends size bytes to the peer. False when the datagram is refused: empty or over NET_MAX_DATAGRAM bytes,
// refused by the host, or made to fail. A datagram to a port where nobody listens is sent and lost.
bool NETSend(NETEndpoint* endpoint, const NETAddress& to, const void* data, int size);
// Takes one waiting datagram into buffer (capacity bytes) with its sender; its size, or -1 when none waits.
// Never blocks. Datagrams from outside the loopback network or bigger than NET_MAX_DATAGRAM or capacity
// are dropped unread.
int NETReceive(NETEndpoint* endpoint, void* buffer, int capacity, NETAddress* from);

// Parses "host:port" with host a dotted 127.a.b.c address or "localhost" and port 1 to 65535. Nothing is
// looked up by name, so a text can only ever name the loopback network.
bool NETParseAddress(const char* text, NETAddress* address);
