/*
 * Runs one network session at a time, as host or as client, on a single game socket. StartClient
 * and StartHost first stop a running session, then raise the flags, open the socket and install
 * the callbacks. StopSession takes that down again, and OnGameSocketClosing does so when something
 * else destroys the socket. Update drives the network, tells of lost connections, publishes the
 * lobby settings and reports a finished join once. Connections are kept as handles and looked up
 * at each use. The game takes part through s_hooks, whose entries may be null.
 */
#include "net/gcNetGame.h"

#include "core/objects/eConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/system/cRand.h"
#include "core/system/cThread.h"
#include "core/text/cStr.h"
#include "core/text/cStringUtil.h"
#include "net/gcMsgConnected.h"
#include "net/messages/nwHeadset.h"
#include "net/messages/nwMsg.h"
#include "net/network/nwConfigBase.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/services/nwLobbyRecords.h"
#include "net/socket/nwSocket.h"
#include "platform/os/StandInRecord.h"

#include <algorithm>
#include <cstdio>

std::atomic<unsigned int> gcNetGame::s_nFlags{0};
nwConnectionHandle gcNetGame::s_hClientConnection = 0;
std::atomic<int> gcNetGame::s_nServerClientId{0};
int gcNetGame::s_nMaxConnections = 1;
int gcNetGame::s_nUpdateCalls = 0;
int gcNetGame::s_nSendBufferedCalls = 0;
bool gcNetGame::s_bClientReported = false;
nwSocketHandle gcNetGame::s_hSessionSocket = 0;
// Handles waiting for the next Update to tell them as lost; s_nLostConnections says how many
// entries count.
nwConnectionHandle gcNetGame::s_lostConnections[nwSocket::kMaxConnections] = {};
int gcNetGame::s_nLostConnections = 0;
gcNetGame::tHooks gcNetGame::s_hooks;
void (*gcNetGame::s_pOnConnectionError)() = nullptr;

namespace {

nwSocket* GameSocket()
{
    return nwSocket::GetSocket(nwNetwork::GetGameSocket());
}

bool NetworkedSession()
{
    return nwConfigBase::s_pInstance != nullptr && nwConfigBase::s_pInstance->m_bNetworkedSession;
}

unsigned short ConfiguredPort()
{
    return nwConfigBase::s_pInstance != nullptr ? nwConfigBase::s_pInstance->m_nPort : nwConfigBase::kDefaultPort;
}

} // namespace

// Bit 0 is never a region's: region 0 gives 2, region 3 gives 16 and region 30 gives 0x80000000. A
// negative index gives 0, which adds nothing to a mask.
unsigned int gcNetGame::RegionBit(int index)
{
    // A shift past bit 31 is undefined: regions beyond the 31 that fit set no bit.
    return index >= 0 && index <= 30 ? 2u << index : 0u;
}

nwConnection* gcNetGame::GetClientConnection()
{
    return nwSocket::GetConnection(s_hClientConnection);
}

// Without an active session the machine is its own authority. Within one, the host flag must be
// set and the client flag clear.
bool gcNetGame::IsAuthority()
{
    return (s_nFlags & kFlagActive) == 0 || ((s_nFlags & kFlagHost) != 0 && (s_nFlags & kFlagClient) == 0);
}

bool gcNetGame::IsClient()
{
    return (s_nFlags & kFlagActive) != 0 && (s_nFlags & kFlagClient) != 0;
}

// Null stands for every reason not to use the handle: no game socket, handle 0, no such
// connection, or one that isn't connected.
nwConnection* gcNetGame::LiveConnection(nwConnectionHandle handle)
{
    nwSocket* socket = GameSocket();
    nwConnection* connection = socket != nullptr && handle != 0 ? socket->GetConnection(handle) : nullptr;
    return connection != nullptr && connection->IsConnected() ? connection : nullptr;
}

// Handle 0 is refused by itself because s_hClientConnection starts as 0 and would match it.
bool gcNetGame::IsFromServer(nwConnectionHandle from)
{
    return IsClient() && from != 0 && from == s_hClientConnection && LiveConnection(from) != nullptr;
}

bool gcNetGame::StartClient(bool throughLobby, const nwAddress& address, const char* name)
{
    StopSession();
    // A session whose flags were cleared by hand left its socket's handle: it is no loss of this one.
    s_hSessionSocket = 0;
    // The active flag goes up before the socket is made: StopSession returns at once without it,
    // so the failure paths below would clean up nothing.
    s_nFlags = (s_nFlags & ~kFlagNetworkedSession) | kFlagActive | kFlagClient |
               (NetworkedSession() ? kFlagNetworkedSession : 0u);
    s_bClientReported = false;
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::CreateGameSocket(1, 0));
    if (socket == nullptr) {
        StopSession();
        return false;
    }
    // From here on OnGameSocketClosing recognises this socket as the session's.
    s_hSessionSocket = socket->GetHandle();
    nwNetwork::s_pGameSocketClosing = &gcNetGame::OnGameSocketClosing;
    s_hClientConnection = socket->Connect(address, name, throughLobby, &gcNetGame::OnConnectionError);
    // Success is judged by whether the returned handle leads to a connection. That connection may
    // still be on its way; Update reports it once it is connected.
    if (GetClientConnection() == nullptr) {
        StopSession();
        return false;
    }
    // No id is known yet. The host is 0 and clients count from 1, so -1 can't be taken for either.
    s_nServerClientId = -1;
    nwHeadset::AddLocalTalker();
    return true;
}

bool gcNetGame::StartHost()
{
    StopSession();
    s_hSessionSocket = 0;
    s_nFlags = (s_nFlags & ~kFlagNetworkedSession) | kFlagActive | kFlagHost |
               (NetworkedSession() ? kFlagNetworkedSession : 0u);
    // Held here too: the limit is a public value anything may have set.
    const int clients = std::clamp(s_nMaxConnections, 0, kMaxClients);
    // A limit of 0 still opens a socket, for a host without room for clients.
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::CreateGameSocket(clients, 0xFFFF));
    if (socket == nullptr) {
        StopSession();
        return false;
    }
    s_hSessionSocket = socket->GetHandle();
    nwNetwork::s_pGameSocketClosing = &gcNetGame::OnGameSocketClosing;
    socket->SetAcceptsConnections(true);
    socket->SetAcceptFilter(nullptr);
    socket->SetAcceptedCallback(&gcNetGame::OnAccepted);
    socket->SetIncomingErrorCallback(&gcNetGame::OnConnectionError);
    s_nServerClientId = 0;
    nwHeadset::AddLocalTalker();
    return true;
}

void gcNetGame::Stop()
{
    platform::RecordCall("gcNetGame::Stop");
    StopSession();
}

void gcNetGame::StopSession()
{
    // Makes a repeated stop harmless, so the start functions and error paths can call this without
    // checking first.
    if ((s_nFlags & kFlagActive) == 0) {
        return;
    }
    // The stop's own destroy is no loss to tell.
    s_hSessionSocket = 0;
    nwHeadset::RemoveLocalTalker();
    if (nwLobby* lobby = nwNetwork::GetLobby()) {
        lobby->LeaveSession();
    }
    // s_hSessionSocket is already 0, so if this sets off OnGameSocketClosing, that returns at its
    // handle test and the teardown isn't done twice.
    nwNetwork::DestroyGameSocket();
    s_nServerClientId = 0;
    s_nFlags &= ~kStopFlags;
}

void gcNetGame::OnGameSocketClosing(nwSocketHandle handle)
{
    const nwSocket* socket = nwSocket::GetSocket(handle);
    // Only the active session's own socket counts; others, such as the one HandleCommandLine opens
    // to resolve an address, are let go silently.
    if (socket == nullptr || handle != s_hSessionSocket || (s_nFlags & kFlagActive) == 0) {
        return;
    }
    s_hSessionSocket = 0;
    // New losses are appended to those still waiting from an earlier socket, and the loop stops
    // when the table is full.
    for (int slot = 0; slot < socket->GetMaxConnections() && s_nLostConnections < nwSocket::kMaxConnections; ++slot) {
        const nwConnectionHandle connection = socket->GetConnection(slot);
        const nwConnection* open = nwSocket::GetConnection(connection);
        // A closed connection has told its error already.
        if (open != nullptr && open->GetState() != nwConnection::kStateClosed) {
            s_lostConnections[s_nLostConnections++] = connection;
        }
    }
    // The socket is on its way out: the rest of the stop, without destroying it a second time.
    nwHeadset::RemoveLocalTalker();
    if (nwLobby* lobby = nwNetwork::GetLobby()) {
        lobby->LeaveSession();
    }
    s_nServerClientId = 0;
    s_nFlags &= ~kStopFlags;
}

void gcNetGame::Update(cTimeValue dt)
{
    ++s_nUpdateCalls;
    // Connections a destroyed socket took with it are told as lost here, where the game runs its scripts,
    // not inside whatever destroyed the socket.
    if (s_nLostConnections > 0) {
        nwConnectionHandle lost[nwSocket::kMaxConnections];
        const int count = s_nLostConnections;
        // The list is copied and emptied before the first call, because a hook reached through
        // OnConnectionError may close another socket and so add entries to it.
        std::copy(s_lostConnections, s_lostConnections + count, lost);
        s_nLostConnections = 0;
        for (int i = 0; i < count; ++i) {
            OnConnectionError(lost[i], nwConnection::kErrorClosed);
        }
    }
    nwNetwork::Update(dt);
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby != nullptr && lobby->HasNotification() && s_hooks.lobbyNotification != nullptr) {
        s_hooks.lobbyNotification();
    }
    // Fetched after the network update and the notification hook, so a socket that either of them
    // closed isn't used.
    nwSocket* socket = GameSocket();
    if ((s_nFlags & kFlagActive) != 0 && socket != nullptr && lobby != nullptr && socket->AcceptsConnections()) {
        nwLobbyGame settings;
        // The current settings are read first and written back with two values changed, which
        // keeps the others.
        lobby->GetSessionSettings(settings);
        // The one added is the host itself: three connections give a count of 4.
        settings.m_nPlayerCount = GetNumActiveConnections() + 1;
        settings.m_nMapIndex = s_hooks.currentMapIndex != nullptr ? s_hooks.currentMapIndex() : -1;
        lobby->SetSessionSettings(settings);
    }
    const nwConnection* server = GetClientConnection();
    if (server != nullptr && server->IsConnected() && !s_bClientReported) {
        // Set before the callbacks run: if one of them starts a new session, StartClient clears
        // the flag and that must not be overwritten afterwards.
        s_bClientReported = true;
        if (nwNetwork::s_networkConnEst != nullptr) {
            nwNetwork::s_networkConnEst();
        }
        if (s_hooks.clientConnected != nullptr) {
            s_hooks.clientConnected();
        }
    }
}

void gcNetGame::OnAccepted(nwConnectionHandle connection)
{
    // The client learns its id: its connection slot here plus one (0 is the host).
    if (nwConnection* accepted = LiveConnection(connection)) {
        // The low byte of the handle is the slot: a handle ending in 0x02 gives id 3.
        accepted->Send(nwConnection::kReliable, gcMsgConnected(static_cast<int>(connection & 0xFFu) + 1), 0);
    }
    if (nwNetwork::s_networkConnEst != nullptr) {
        nwNetwork::s_networkConnEst();
    }
}

void gcNetGame::SendAllBufferedMessages()
{
    ++s_nSendBufferedCalls;
    if (nwSocket* socket = GameSocket()) {
        socket->FlushAll();
    }
}

bool gcNetGame::SendToAll(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
                          nwConnectionHandle except)
{
    // The text needs at most 33 bytes: 21 characters, ten digits, the bracket and the terminator.
    char name[48];
    std::snprintf(name, sizeof(name), "gcNetGame::SendToAll(%u)", static_cast<unsigned int>(msg.GetTypeId()));
    platform::RecordCall(name);
    nwSocket* socket = GameSocket();
    if (socket == nullptr) {
        return false;
    }
    socket->SendToAll(method, msg, mask, except);
    // True means that there was a socket to send through, not that a peer got the message.
    return true;
}

// Without a server connection the message is dropped silently.
void gcNetGame::SendToServer(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask)
{
    if (nwConnection* server = GetClientConnection()) {
        server->Send(method, msg, mask);
    }
}

// Bits in off win over bits in on: a mask of 1 with on 6 and off 2 becomes 7, then 5.
void gcNetGame::SetAllSendMaskOnOff(unsigned int on, unsigned int off)
{
    if (nwConnection* server = GetClientConnection()) {
        server->SetSendMask((server->GetSendMask() | on) & ~off);
    }
    nwSocket* socket = GameSocket();
    for (int slot = 0; socket != nullptr && slot < socket->GetMaxConnections(); ++slot) {
        if (nwConnection* connection = nwSocket::GetConnection(socket->GetConnection(slot))) {
            // A client's server connection was handled above.
            if (connection != GetClientConnection()) {
                connection->SetSendMask((connection->GetSendMask() | on) & ~off);
            }
        }
    }
}

int gcNetGame::GetNumActiveConnections(unsigned int)
{
    // A client counts its server connection alone, whatever that connection's state.
    if (GetClientConnection() != nullptr) {
        return 1;
    }
    nwSocket* socket = GameSocket();
    int count = 0;
    for (int slot = 0; socket != nullptr && slot < socket->GetMaxConnections(); ++slot) {
        const nwConnection* connection = nwSocket::GetConnection(socket->GetConnection(slot));
        // Any state but closed counts, so a connection that isn't connected yet is included.
        count += connection != nullptr && connection->GetState() != nwConnection::kStateClosed ? 1 : 0;
    }
    return count;
}

bool gcNetGame::IsServerReady()
{
    const nwConnection* server = GetClientConnection();
    return server != nullptr && (server->GetSendMask() & kMaskReady) != 0;
}

bool gcNetGame::AreClientsInSync()
{
    // Without clients to wait for there is nothing to be out of step, so a local game or a client
    // gets true.
    if ((s_nFlags & kFlagActive) == 0 || (s_nFlags & kFlagClient) != 0) {
        return true;
    }
    unsigned int required = kMaskReady;
    for (int which = 0; which < 2 && s_hooks.currentRegionIndex != nullptr; ++which) {
        // Both current regions must be held: regions 0 and 3 add 2 and 16 to the ready bit. An
        // index without a bit adds nothing.
        required |= RegionBit(s_hooks.currentRegionIndex(which));
    }
    nwSocket* socket = GameSocket();
    if (s_nMaxConnections == 0 || socket == nullptr) {
        return true;
    }
    for (int slot = 0; slot < socket->GetMaxConnections(); ++slot) {
        const nwConnection* connection = nwSocket::GetConnection(socket->GetConnection(slot));
        // A connection without the ready bit is passed over and holds nobody up. A ready one that
        // lacks a required region bit makes the answer false.
        if (connection != nullptr && (connection->GetSendMask() & kMaskReady) != 0 &&
            (connection->GetSendMask() & required) != required) {
            return false;
        }
    }
    return true;
}

void gcNetGame::ResetAllNetworkConnections()
{
    platform::RecordCall("gcNetGame::ResetAllNetworkConnections");
    if (s_hooks.resetConnection != nullptr) {
        s_hooks.resetConnection(0);
    }
}

void gcNetGame::OnConnectionError(nwConnectionHandle connection, nwConnection::nwConnectionError error)
{
    // Only the loss of the client's own server connection ends the session; a host that loses one
    // client carries on. Stopping comes before the hooks, so a session that a hook starts isn't
    // stopped here.
    if (connection == s_hClientConnection && (s_nFlags & kFlagActive) != 0) {
        StopSession();
    }
    if (s_hooks.connectionError != nullptr) {
        s_hooks.connectionError(connection, error);
    }
    platform::RecordCall("gcNetGame::OnConnectionError");
    if (s_pOnConnectionError != nullptr) {
        s_pOnConnectionError();
    }
}

void gcNetGame::StartInterface(int mode)
{
    nwNetwork::SetGameMode(static_cast<nwNetwork::nwGameMode>(mode));
    nwNetwork::ListInterfaces();
    nwNetwork::SetInterface(nwNetwork::GetSelectedInterface());
    nwNetwork::StartInterface();
    // Blocks until the interface has started or has given up starting, pumping the network with a
    // fixed time step. The caller isn't told which of the two it was.
    while (nwNetwork::IsInterfaceStarting() && !nwNetwork::IsInterfaceStarted()) {
        nwNetwork::Update(eConfigBase::s_updateTime);
        cThread::Yield();
    }
}

void gcNetGame::SetMaxConnections(int count)
{
    // Counts below 0 become 0 and those above kMaxClients become kMaxClients. An open socket keeps
    // its size; the next StartHost uses the new value.
    s_nMaxConnections = std::clamp(count, 0, kMaxClients);
}

void gcNetGame::HandleCommandLine()
{
    platform::RecordCall("gcNetGame::HandleCommandLine");
    cStr text;
    // Handled before "server", because StartHost reads the limit when it sizes its socket.
    if (cGetCommandLineValue("max_connections", &text)) {
        SetMaxConnections(cAtoI(text.c_str()));
    }
    // Stays local when "net_mode" is absent or isn't one of the two words below, which match in
    // any letter case.
    int mode = nwNetwork::kModeLocal;
    if (cGetCommandLineValue("net_mode", &text)) {
        if (stricmp(text.c_str(), "adhoc") == 0) {
            mode = nwNetwork::kModeAdHoc;
        } else if (stricmp(text.c_str(), "internet") == 0) {
            mode = nwNetwork::kModeInternet;
        }
    }
    // Hosting wins when both "server" and "connect" are given.
    if (cGetCommandLineValue("server", nullptr)) {
        StartInterface(mode);
        StartHost();
        return;
    }
    if (!cGetCommandLineValue("connect", &text)) {
        return;
    }
    StartInterface(mode);
    // A temporary socket without room for connections, used only to turn the text into an address.
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::CreateGameSocket(0, 0));
    if (socket == nullptr) {
        return;
    }
    // A host name too long for the text is no address rather than a cut one.
    char address[96];
    // With a five-digit port, 89 characters of host name still fit: 89, the colon and 5 make 95,
    // plus the terminator.
    const int written = std::snprintf(address, sizeof(address), "%s:%i", text.c_str(), ConfiguredPort());
    nwAddress server;
    if (written < 0 || written >= static_cast<int>(sizeof(address)) || !socket->AddressFromString(address, &server)) {
        return;
    }
    // The temporary socket must go here: with no session active, the StopSession inside
    // StartClient returns before it destroys anything.
    nwNetwork::DestroyGameSocket();
    // The game gives up its first map only for a join that started: without a session no map could ever
    // come, and its loop would wait for one for good.
    if (StartClient(false, server, "") && s_hooks.prepareJoin != nullptr) {
        s_hooks.prepareJoin();
    }
}
