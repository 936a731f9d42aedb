// The network layer's receiving side, beside its peers in the same run:
// - one datagram of 1,200 bytes sent and received on the loopback address through the UDP transport, beside
//   the same datagram through plain POSIX sendto and recvfrom;
// - a packet of the connected peer (a reliable data block full of small messages) read by a host socket on the
//   in-memory link (its framing checked, its sender's connection found, its blocks handed on), beside the
//   link alone passing and receiving the same bytes.

#include "core/files/cOutStream.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwTransport.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned int kVersion = 101;

void FillPacket(nwOutPacket& packet)
{
    for (int i = 0; i < nwOutPacket::kSize; ++i) {
        packet.GetBuffer()[i] = static_cast<unsigned char>(i * 7);
    }
    packet.SetPosition(nwOutPacket::kSize * 8);
}

void BM_UdpTransportRoundTrip(benchmark::State& state)
{
    nwTransport* a = nwTransport::Create(kTransportUdp, 0);
    nwTransport* b = nwTransport::Create(kTransportUdp, 0);
    nwAddress to;
    b->GetLocalAddress(&to);
    nwOutPacket packet;
    FillPacket(packet);
    nwInPacket in;
    nwAddress from;
    int size = 0;
    for (auto _ : state) {
        a->Send(to, packet);
        while (!b->Receive(&in, &from, &size)) {
        }
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nwOutPacket::kSize);
    nwTransport::Destroy(a);
    nwTransport::Destroy(b);
}
BENCHMARK(BM_UdpTransportRoundTrip);

void BM_PosixUdpRoundTrip(benchmark::State& state)
{
    auto open = [](sockaddr_in* bound) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000001u);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t length = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        *bound = a;
        return fd;
    };
    sockaddr_in aAddress{};
    sockaddr_in bAddress{};
    const int a = open(&aAddress);
    const int b = open(&bAddress);
    unsigned char out[nwOutPacket::kSize];
    unsigned char in[nwOutPacket::kSize];
    for (int i = 0; i < nwOutPacket::kSize; ++i) {
        out[i] = static_cast<unsigned char>(i * 7);
    }
    for (auto _ : state) {
        ::sendto(a, out, sizeof(out), 0, reinterpret_cast<sockaddr*>(&bAddress), sizeof(bAddress));
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        ssize_t size = -1;
        while ((size = ::recvfrom(b, in, sizeof(in), 0, reinterpret_cast<sockaddr*>(&from), &length)) < 0) {
        }
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nwOutPacket::kSize);
    ::close(a);
    ::close(b);
}
BENCHMARK(BM_PosixUdpRoundTrip);

// A host socket with one connected peer, and a packet of that peer: a data block of 300 small messages.
struct Link
{
    Link()
    {
        nwNetwork::s_hGameSocket = nwSocket::Create(kTransportLink, 0, kVersion, 4, 1024);
        host = nwSocket::GetSocket(nwNetwork::s_hGameSocket);
        host->SetAcceptsConnections(true);
        host->GetTransport()->GetLocalAddress(&hostAddress);
        peer = nwTransport::Create(kTransportLink, 0);
        nwOutPacket connect;
        connect.Write(0u, 4, false);
        connect.Write(1u, 32, true);
        connect.Write(host->CheckValue(1), 32, true);
        connect.Write(0u, 16, true);
        peer->Send(hostAddress, connect);
        host->ReceivePackets();
        packet.Write(9u, 4, false);
        packet.Write(1u, 10, false);
        packet.Write(900u, 10, false);
        for (int i = 0; i < 300; ++i) {
            packet.SetPosition(packet.GetByteSize() * 8);
            packet.Write(41u, 6, false);
            packet.Write(1u, 10, false);
            packet.Write(static_cast<unsigned int>(i), 8, false);
        }
    }
    ~Link()
    {
        nwTransport::Destroy(peer);
        nwNetwork::DestroyGameSocket();
    }

    nwSocket* host = nullptr;
    nwAddress hostAddress;
    nwTransport* peer = nullptr;
    nwOutPacket packet;
};

void BM_SocketReceivesAPeersPacket(benchmark::State& state)
{
    Link link;
    for (auto _ : state) {
        link.peer->Send(link.hostAddress, link.packet);
        link.host->ReceivePackets();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * link.packet.GetByteSize());
}
BENCHMARK(BM_SocketReceivesAPeersPacket);

void BM_LinkAlonePassesThePacket(benchmark::State& state)
{
    Link link;
    nwInPacket in;
    nwAddress from;
    int size = 0;
    for (auto _ : state) {
        link.peer->Send(link.hostAddress, link.packet);
        link.host->GetTransport()->Receive(&in, &from, &size);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * link.packet.GetByteSize());
}
BENCHMARK(BM_LinkAlonePassesThePacket);

} // namespace
