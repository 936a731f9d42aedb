/*
 * Models the game socket as one static object plus an open flag, with no transport behind it.
 * Sends are counted and handed to an observer: the socket's own for SendToAll, a static one for a
 * single connection. Connections live in two parallel arrays, where a zero handle marks a free
 * slot.
 */
#include "net/nwSocket.h"

namespace {
// The one socket this build can open: the game socket, under handle 1.
constexpr nwSocketHandle kGameSocketHandle = 1;
nwSocket s_gameSocket;
bool s_bGameSocketOpen = false;
} // namespace

nwSocket* nwSocket::GetSocket(nwSocketHandle handle)
{
    return (s_bGameSocketOpen && handle == kGameSocketHandle) ? &s_gameSocket : nullptr;
}

void nwSocket::SendToAll(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int sendMask,
                         nwConnectionHandle except)
{
    ++m_sendCount;
    if (m_pObserver != nullptr) {
        m_pObserver(*this, method, msg, sendMask, except, m_pContext);
    }
}

nwConnection* nwSocket::GetConnection(nwConnectionHandle handle) const
{
    // Handle 0 is ruled out because it would match the first free slot.
    for (int i = 0; handle != 0 && i < kMaxConnections; ++i) {
        if (m_connectionHandles[i] == handle) {
            return const_cast<nwConnection*>(&m_connections[i]);
        }
    }
    return nullptr;
}

bool nwSocket::AddConnection(nwConnectionHandle handle)
{
    // A handle already connected answers true and keeps its connection's state, mask included.
    if (handle == 0 || GetConnection(handle) != nullptr) {
        return handle != 0;
    }
    for (int i = 0; i < kMaxConnections; ++i) {
        if (m_connectionHandles[i] == 0) {
            m_connectionHandles[i] = handle;
            // A reused slot still holds its former connection's state; this restores the connected
            // flag and the full mask.
            m_connections[i].Open();
            return true;
        }
    }
    return false;
}

void nwSocket::RemoveConnection(nwConnectionHandle handle)
{
    for (nwConnectionHandle& slot : m_connectionHandles) {
        if (slot == handle) {
            slot = 0;
        }
    }
}

void nwSocket::OpenGameSocket(SendObserver observer, void* context)
{
    // Assigning a fresh socket drops the connections and send count of an earlier opening.
    s_gameSocket = nwSocket();
    s_gameSocket.m_handle = kGameSocketHandle;
    s_gameSocket.m_pObserver = observer;
    s_gameSocket.m_pContext = context;
    s_bGameSocketOpen = true;
}

void nwSocket::CloseGameSocket()
{
    s_bGameSocketOpen = false;
    s_gameSocket = nwSocket();
}

void (*nwNetwork::s_errorNotify)() = nullptr;
void (*nwNetwork::s_networkConnEst)() = nullptr;

nwSocketHandle nwNetwork::GetGameSocket()
{
    return s_bGameSocketOpen ? kGameSocketHandle : 0;
}

nwConnection::SendObserver nwConnection::s_pSendObserver = nullptr;
void* nwConnection::s_pSendContext = nullptr;

void nwConnection::Send(nwSendMethod method, const nwMsg& msg, int sendMask)
{
    const unsigned int mask = static_cast<unsigned int>(sendMask);
    // Mask 0 goes to any open connection. Otherwise one shared bit is enough: 0x3 passes a
    // connection mask of 0x1, while 0x2 is dropped uncounted.
    if (!m_bConnected || (mask != 0 && (mask & m_nSendMask) == 0)) {
        return;
    }
    ++m_sendCount;
    if (s_pSendObserver != nullptr) {
        s_pSendObserver(*this, method, msg, sendMask, s_pSendContext);
    }
}
