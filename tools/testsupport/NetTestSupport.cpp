#include "tools/testsupport/NetTestSupport.h"

#include "net/network/nwNetwork.h"

namespace snowtools {

namespace {

// Peers sit on link ports below the ephemeral range, where no test endpoint listens: what the socket
// sends them is lost, as it would be to a peer that is gone.
constexpr unsigned int kFirstPeerPort = 20000;
unsigned int s_nextPeerPort = kFirstPeerPort;

} // namespace

bool OpenGameSocket(nwSocket::SendObserver observer, void* context)
{
    nwNetwork::DestroyGameSocket();
    nwNetwork::s_hGameSocket = nwSocket::Create(kTransportLink, 0, nwNetwork::GetGameVersion(),
                                                nwSocket::kMaxConnections, kTestReliableBufferSize);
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
