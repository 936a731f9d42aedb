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

void nwSocket::OpenGameSocket(SendObserver observer, void* context)
{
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

nwSocketHandle nwNetwork::GetGameSocket()
{
    return s_bGameSocketOpen ? kGameSocketHandle : 0;
}
