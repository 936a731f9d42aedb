/*
 * Runs the one game socket and the network layer's per-frame update, with its state in static
 * members. CreateGameSocket and SetGameMode both go through DestroyGameSocket, so an old socket is
 * closed, and the closing hook told, before anything replaces it. Buffer size, port and version
 * come from the live configuration, or from the defaults when there is none. Update services
 * sockets only while a game mode is set, so creating a socket is not enough to have it updated
 * from here.
 */
#include "net/network/nwNetwork.h"

#include "core/memory/cMemPool.h"
#include "net/messages/nwHeadset.h"
#include "net/network/nwConfigBase.h"
#include "net/services/nwLobby.h"
#include "net/services/nwStatsTracking.h"
#include "net/socket/nwSocket.h"
#include "platform/net/NetControl.h"
#include "platform/os/StandInRecord.h"

nwNetwork::nwGameMode nwNetwork::s_gameMode = nwNetwork::kModeNone;
nwSocketHandle nwNetwork::s_hGameSocket = 0;
int nwNetwork::s_lastError = 0;
void (*nwNetwork::s_errorNotify)() = nullptr;
void (*nwNetwork::s_networkConnEst)() = nullptr;
void (*nwNetwork::s_pGameSocketClosing)(nwSocketHandle) = nullptr;
bool nwNetwork::s_bInterfaceStarted = false;
bool nwNetwork::s_bInterfaceSecure = false;
nwLobby* nwNetwork::s_pPlatformLobby = nullptr;

namespace {

// The configured values; without a configuration, the defaults.
int ReliableBufferSize()
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    return config != nullptr ? config->m_nReliableBufferSize : nwConfigBase::kDefaultReliableBufferSize;
}

unsigned short Port()
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    return config != nullptr ? config->m_nPort : nwConfigBase::kDefaultPort;
}

} // namespace

unsigned int nwNetwork::GetMemPoolSize(int reliableBufferSize)
{
    // Worked out in 64 bits so that doubling a large size cannot overflow: 0x4000 gives 32,768 +
    // 77,824 = 110,592 bytes. A negative size counts as 0, and the result is capped at the largest
    // positive int.
    const long long size = 2LL * (reliableBufferSize > 0 ? reliableBufferSize : 0) + 0x13000;
    return size > 0x7FFFFFFFLL ? 0x7FFFFFFFu : static_cast<unsigned int>(size);
}

cMemPool* nwNetwork::GetMemPool()
{
    // The size is taken from the configuration at the first call only; a buffer size that changes
    // later does not resize the pool.
    static cDynamicMemPool s_pool("nwNetwork", GetMemPoolSize(ReliableBufferSize()), 0);
    return &s_pool;
}

void nwNetwork::DestroyGameSocket()
{
    if (nwSocket::GetSocket(s_hGameSocket) != nullptr && s_pGameSocketClosing != nullptr) {
        s_pGameSocketClosing(s_hGameSocket);
    }
    // Looked up again, since the hook ran in between and may have destroyed the socket itself.
    if (nwSocket* socket = nwSocket::GetSocket(s_hGameSocket)) {
        socket->Destroy();
    }
    s_hGameSocket = 0;
}

void nwNetwork::SetGameMode(nwGameMode mode)
{
    // Done before the mode is stored, so the closing hook still sees the old mode.
    DestroyGameSocket();
    s_gameMode = mode;
    if (mode == kModeNone) {
        if (nwLobby* lobby = GetLobby()) {
            lobby->GoOffline();
        }
    }
}

nwSocketHandle nwNetwork::CreateGameSocket(int maxConnections, unsigned short port)
{
    if (port == 0xFFFF) {
        port = Port();
    }
    // The old socket goes first, so a failed creation leaves no game socket rather than the
    // previous one.
    DestroyGameSocket();
    s_hGameSocket =
        nwSocket::Create(PlatformGetGameTransport(), port, GetGameVersion(), maxConnections, ReliableBufferSize());
    return s_hGameSocket;
}

unsigned int nwNetwork::GetGameVersion()
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    return static_cast<unsigned int>(config != nullptr ? config->m_nGameVersion : nwConfigBase::kDefaultGameVersion);
}

void nwNetwork::Update(cTimeValue dt)
{
    // The platform is updated in every mode; a false answer from it, or mode none, ends the
    // frame's work here.
    if (!PlatformUpdate(dt) || s_gameMode == kModeNone) {
        return;
    }
    if (nwLobby* lobby = GetLobby()) {
        lobby->Update(dt);
    }
    if (nwStatsTracking* stats = nwStatsTracking::Get()) {
        stats->Update(dt);
    }
    nwHeadset::Update();
    nwSocket::UpdateAll(dt);
}

nwLobby* nwNetwork::GetLobby()
{
    return s_pPlatformLobby;
}

void nwNetwork::StartInterface()
{
    s_lastError = 0;
    s_bInterfaceStarted = true;
    s_bInterfaceSecure = false;
}

void nwNetwork::StopInterface()
{
    s_lastError = 0;
    s_bInterfaceStarted = false;
    s_bInterfaceSecure = false;
}

// Sets the secure mark without looking at the started mark. StartInterface and StopInterface both
// clear it, so a check made before the start is lost.
void nwNetwork::CheckSecurity()
{
    s_lastError = 0;
    s_bInterfaceSecure = true;
}

nwTransportType nwNetwork::PlatformGetGameTransport()
{
    return static_cast<nwTransportType>(platform::net::GetGameTransport());
}

bool nwNetwork::PlatformUpdate(cTimeValue)
{
    return platform::net::GetPlatformUpdateResult();
}

void nwNetwork::StartWebBrowser(const char* address, cTimeValue)
{
    platform::RecordCall("nwNetwork::StartWebBrowser");
    platform::RecordText(address != nullptr ? address : "");
}

void nwNetwork::GetInterfaceName(int index, char* buffer, int size)
{
    platform::net::NoteInterfaceIndex(index);
    platform::net::CopyInterfaceText(platform::net::InterfaceText::kName, buffer, size);
}

void nwNetwork::GetInterfaceStatus(char* buffer, int size)
{
    platform::net::CopyInterfaceText(platform::net::InterfaceText::kStatus, buffer, size);
}

void nwNetwork::GetLastErrorString(char* buffer, int size)
{
    platform::net::CopyInterfaceText(platform::net::InterfaceText::kLastError, buffer, size);
}

void nwNetwork::GetEULA(char* buffer, int size)
{
    platform::net::CopyInterfaceText(platform::net::InterfaceText::kEula, buffer, size);
}
