/*
 * Gives tests a working game socket, either alone with ready-made connections or as a host and
 * client pair in one process. The single-socket functions work through the global game socket
 * handle and the static send observers, so OpenGameSocket must come before AddConnection, and
 * CloseGameSocket clears what they share. SocketPair keeps both sockets itself and swaps one at a
 * time into the socket table, because handles are looked up there. Its Step drives both sides
 * frame by frame, and Open uses the same Step to complete the handshake.
 */
#include "tools/testsupport/NetTestSupport.h"

#include "net/network/nwNetwork.h"
#include "platform/net/NETRelay.h"
#include "platform/net/NetControl.h"

#include <chrono>
#include <thread>

namespace snowtools {

namespace {

// Peers sit on link ports below the ephemeral range, where no test endpoint listens: what the socket
// sends them is lost, as it would be to a peer that is gone.
constexpr unsigned int kFirstPeerPort = 20000;
// Carries on across sockets and is not reset when one is closed, so successive connections get
// different addresses until the port wraps from 40000 to 20000.
unsigned int s_nextPeerPort = kFirstPeerPort;

} // namespace

bool OpenGameSocket(nwSocket::SendObserver observer, void* context)
{
    nwNetwork::DestroyGameSocket();
    nwNetwork::s_hGameSocket = nwSocket::Create(kTransportLink, 0, nwNetwork::GetGameVersion(),
                                                nwSocket::kMaxConnections, kTestReliableBufferSize);
    // The observers are set even if creation failed, and null arguments clear those left from an
    // earlier socket.
    nwSocket::s_pSendObserver = observer;
    nwSocket::s_pSendContext = context;
    return nwNetwork::s_hGameSocket != 0;
}

nwConnectionHandle AddConnection()
{
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if (socket == nullptr) {
        return 0;
    }
    nwAddress peer;
    peer.m_words[0] = 0x7F000001u;
    peer.m_words[1] = s_nextPeerPort;
    s_nextPeerPort = s_nextPeerPort == 40000 ? kFirstPeerPort : s_nextPeerPort + 1;
    const nwConnectionHandle handle = socket->CreateConnection(peer, nullptr);
    nwConnection* connection = nwSocket::GetConnection(handle);
    if (connection == nullptr) {
        return 0;
    }
    // The accepted message is the handshake's, not the test's: the observer does not see it.
    const nwConnection::SendObserver observer = nwConnection::s_pSendObserver;
    nwConnection::s_pSendObserver = nullptr;
    const bool accepted = connection->Accept();
    nwConnection::s_pSendObserver = observer;
    if (!accepted) {
        // A connection that could not be accepted is removed again, so that it does not keep its
        // slot.
        socket->DestroyConnection(handle);
        return 0;
    }
    connection->SetSendMask(0xFFFFFFFFu);
    return handle;
}

void CloseGameSocket()
{
    nwNetwork::DestroyGameSocket();
    nwSocket::s_pSendObserver = nullptr;
    nwSocket::s_pSendContext = nullptr;
    nwConnection::s_pSendObserver = nullptr;
    nwConnection::s_pSendContext = nullptr;
}

bool SocketPair::Open(nwTransportType type, int bufferSize, NETRelay* relay, const platform::net::Faults* faults)
{
    Close();
    // Close does nothing when the pair holds no sockets, so a game socket opened some other way
    // has to be destroyed separately.
    nwNetwork::DestroyGameSocket();
    m_type = type;
    for (Side side : {kHost, kClient}) {
        // Empties the table's one slot without destroying what was in it; otherwise the host would
        // still occupy it when the client is created.
        nwSocket::Exchange(nullptr);
        const nwSocketHandle handle = nwSocket::Create(type, 0, nwNetwork::GetGameVersion(), 1, bufferSize);
        m_pSockets[side] = nwSocket::GetSocket(handle);
        if (m_pSockets[side] == nullptr) {
            Close();
            return false;
        }
    }
    m_pSockets[kHost]->SetAcceptsConnections(true);
    nwAddress host;
    m_pSockets[kHost]->GetTransport()->GetLocalAddress(&host);
    if (relay != nullptr && type == kTransportUdp) {
        const NETAddress server{host.m_words[0], static_cast<unsigned short>(host.m_words[1])};
        if (!relay->Start(server, faults != nullptr ? *faults : platform::net::Faults())) {
            Close();
            return false;
        }
        // The client dials the relay's port in place of the host's own, so its datagrams pass
        // through the faults.
        host.m_words[1] = relay->GetClientPort();
    }
    Activate(kClient);
    m_hConnections[kClient] = m_pSockets[kClient]->Connect(host, "", false, nullptr);
    // Connect blocks and the accepted message are repeated every 240 ticks until they arrive.
    for (int frame = 0; frame < 2000 && m_hConnections[kClient] != 0; ++frame) {
        Step(10);
        nwConnection* client = Activate(kClient);
        if (client != nullptr && client->IsConnected() && m_hConnections[kHost] != 0) {
            return true;
        }
    }
    Close();
    return false;
}

void SocketPair::Close()
{
    // With no sockets of its own the pair leaves the global handle alone, since it may belong to
    // another game socket.
    if (m_pSockets[kHost] == nullptr && m_pSockets[kClient] == nullptr) {
        return;
    }
    for (Side side : {kHost, kClient}) {
        if (m_pSockets[side] != nullptr) {
            nwSocket::Exchange(m_pSockets[side]);
            m_pSockets[side]->Destroy();
            m_pSockets[side] = nullptr;
        }
        m_hConnections[side] = 0;
    }
    nwNetwork::s_hGameSocket = 0;
}

// The exchange has to come before the lookup, because a connection handle is resolved through
// whichever socket is in the table.
nwConnection* SocketPair::Activate(Side side)
{
    nwSocket::Exchange(m_pSockets[side]);
    nwNetwork::s_hGameSocket = m_pSockets[side] != nullptr ? m_pSockets[side]->GetHandle() : 0;
    return nwSocket::GetConnection(m_hConnections[side]);
}

void SocketPair::Step(int ticks, const std::function<void(Side)>& before)
{
    if (m_type == kTransportLink) {
        platform::net::AdvanceLink(ticks);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (Side side : {kHost, kClient}) {
        if (m_pSockets[side] == nullptr) {
            continue;
        }
        if (before) {
            // The side is activated only after this call, so the other side's socket may still be
            // in the table while the callback runs. A callback that needs its own side's socket
            // must call Activate itself; whatever it leaves active is replaced below.
            before(side);
        }
        Activate(side);
        nwSocket::UpdateAll(ticks);
        // A host takes its connection when the client's connect block arrives.
        if (side == kHost && m_hConnections[kHost] == 0) {
            // The host was created with room for one connection, so slot 0 is the only place to
            // look.
            m_hConnections[kHost] = m_pSockets[kHost]->GetConnection(0);
        }
        if (nwSocket::GetSocket(m_pSockets[side]->GetHandle()) != nullptr) {
            m_pSockets[side]->FlushAll();
        }
    }
}

// Compares addresses, not handles. Without a game socket the loop does not run and the result
// stays -2.
int GameConnectionSlot(const nwConnection& connection)
{
    const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    int slot = -2;
    for (int i = 0; socket != nullptr && i < nwSocket::kMaxConnections; ++i) {
        slot = nwSocket::GetConnection(socket->GetConnection(i)) == &connection ? i : slot;
    }
    return slot;
}

} // namespace snowtools
