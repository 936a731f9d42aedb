#include "net/gcNetGame.h"

#include "net/nwMsg.h"
#include "net/nwSocket.h"
#include "platform/os/StandInRecord.h"

#include <cstdio>

unsigned int gcNetGame::s_nFlags = 0;
int gcNetGame::s_nServerClientId = 0;
int gcNetGame::s_nMaxConnections = 0;

bool gcNetGame::AreClientsInSync()
{
    if ((s_nFlags & kFlagActive) == 0 || (s_nFlags & kFlagClient) != 0) {
        return true;
    }
    // Serving: the clients' region lists join with the session; none can differ before then.
    return true;
}

unsigned int gcNetGame::s_nSendMask = 0xFFFFFFFFu;

void gcNetGame::SetAllSendMaskOnOff(unsigned int on, unsigned int off)
{
    s_nSendMask = (s_nSendMask | on) & ~off;
}

bool gcNetGame::s_bServerReady = false;
int gcNetGame::s_nSendBufferedCalls = 0;
int gcNetGame::s_nUpdateCalls = 0;

bool gcNetGame::IsServerReady() { return s_hClientConnection != 0 && s_bServerReady; }

void gcNetGame::SendAllBufferedMessages() { ++s_nSendBufferedCalls; }

void gcNetGame::SendToAll(int method, const nwMsg& msg, unsigned int sendMask, nwConnectionHandle except)
{
    char name[48];
    std::snprintf(name, sizeof(name), "gcNetGame::SendToAll(%u)", static_cast<unsigned int>(msg.GetTypeId()));
    platform::RecordCall(name);
    if (nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket())) {
        socket->SendToAll(static_cast<nwConnection::nwSendMethod>(method), msg, sendMask, except);
    }
}

void gcNetGame::Update(cTimeValue) { ++s_nUpdateCalls; }
void gcNetGame::HandleCommandLine()
{
    platform::RecordCall("gcNetGame::HandleCommandLine");
}

void gcNetGame::Stop()
{
    platform::RecordCall("gcNetGame::Stop");
    s_nFlags = 0;
    nwSocket::CloseGameSocket();
}

void gcNetGame::ResetAllNetworkConnections()
{
    platform::RecordCall("gcNetGame::ResetAllNetworkConnections");
}

nwConnection* gcNetGame::GetClientConnection()
{
    const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    return socket != nullptr ? socket->GetConnection(s_hClientConnection) : nullptr;
}
