/*
 * Carries a run's network session from before start-up to its closing line, with the state in
 * file-level variables that SnowvaleNetworkInstall resets. Install comes first, since the other
 * calls read the options it copies; SnowvaleNetworkGameLoaded then passes the port on to the
 * engine's configuration. SnowvaleNetworkFrame holds a host back until its clients are connected
 * or the wait fails, and SnowvaleNetworkConnectionError ends a client that lost its session before
 * a map. Meanwhile OnConnectionEnd adds up each connection as it ends, and SnowvaleNetworkReport
 * prints those sums.
 */
#include "app/kinds/SnowvaleNetwork.h"

#include "net/gcNetGame.h"
#include "net/network/nwConfigBase.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "platform/net/NET.h"
#include "platform/net/NetControl.h"
#include "platform/os/OSControl.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A copy of the run's options; its netPort is replaced by the reserved port when a host reserves
// one.
SnowvaleOptions s_options;
// Every connection of the session, noted as it went.
int s_nConnections = 0;
// Error codes in the order the connections ended: ends with 0 and then 3 read "0, 3".
std::string s_ends;
nwConnection::tStats s_total = {};
// In ticks, from the connection that ended last; a negative value is reported as no round trip.
int s_nLastRoundTrip = -1;
bool s_bJoined = false;
// A host's own address, once it is known (a port reserved before start-up, else its socket's).
std::string s_address;
// The address a hosting line has named.
std::string s_shownAddress;
bool s_bWaiting = true;
Clock::time_point s_waitStart;
bool s_bWaitStarted = false;

// Called through nwConnection::s_pEndObserver while the connection's figures can still be read.
// Traffic is added up over the connections, whereas the round trip is replaced each time.
void OnConnectionEnd(const nwConnection& connection)
{
    ++s_nConnections;
    // Once one connection has been up this stays true, whatever later ones do;
    // SnowvaleNetworkConnectionError uses it to tell a failed join from a session that ended.
    s_bJoined = s_bJoined || connection.WasConnected();
    s_ends += (s_ends.empty() ? "" : ", ") + std::to_string(static_cast<int>(connection.GetError()));
    const nwConnection::tStats& stats = connection.GetStats();
    s_total.packetsSent += stats.packetsSent;
    s_total.bytesSent += stats.bytesSent;
    s_total.packetsReceived += stats.packetsReceived;
    s_total.bytesReceived += stats.bytesReceived;
    s_total.resends += stats.resends;
    s_nLastRoundTrip = connection.GetRoundTripTime();
    // A client reports the peer it spoke to, while a host keeps its own address from
    // ShowHostAddress.
    if (!s_options.server) {
        const nwAddress& peer = connection.GetAddress();
        char text[32];
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", peer.m_words[0] >> 24, (peer.m_words[0] >> 16) & 0xFF,
                      (peer.m_words[0] >> 8) & 0xFF, peer.m_words[0] & 0xFF, peer.m_words[1]);
        s_address = text;
    }
}

const char* ModeName(int mode)
{
    switch (mode) {
    case nwNetwork::kModeInternet:
        return "internet";
    case nwNetwork::kModeLocal:
        return "lan";
    case nwNetwork::kModeAdHoc:
        return "adhoc";
    default:
        return "none";
    }
}

// The line that tells peers where to join; a pipe gets it while the host goes on.
void ShowHostAddress(unsigned short port)
{
    s_address = "127.0.0.1:" + std::to_string(port);
    // The address may be given twice, at the reservation and when the wait begins; the line is
    // printed again only if it changed.
    if (s_address != s_shownAddress) {
        s_shownAddress = s_address;
        std::printf("  network: hosting on %s\n", s_address.c_str());
        std::fflush(stdout);
    }
}

} // namespace

void SnowvaleNetworkInstall(const SnowvaleOptions& options)
{
    s_options = options;
    s_nConnections = 0;
    s_ends.clear();
    s_total = {};
    s_nLastRoundTrip = -1;
    s_bJoined = false;
    s_address.clear();
    s_shownAddress.clear();
    // Only a host waits, so for a client SnowvaleNetworkFrame lets each frame through.
    s_bWaiting = options.server;
    s_bWaitStarted = false;
    if (options.IsNetworked()) {
        platform::net::SetGameTransport(NET_KIND_UDP);
        nwConnection::s_pEndObserver = OnConnectionEnd;
    }
    // A port given to a host is bound before start-up's screens, which run on the host's clock too: peers learn
    // it at once and may start their own start-up meanwhile. The host's socket takes the port over when it opens.
    if (options.server && options.netPort >= 0) {
        const unsigned short port = platform::net::ReserveUdpPort(static_cast<unsigned short>(options.netPort));
        // The result may differ from the port asked for, so it is stored for
        // SnowvaleNetworkGameLoaded to configure. On 0 the asked port stays in the options and no
        // address is shown yet.
        if (port != 0) {
            s_options.netPort = port;
            ShowHostAddress(port);
        }
    }
}

void SnowvaleNetworkGameLoaded()
{
    // A negative port means that none was given and leaves the configured one as it is; 0 is
    // passed on like other ports.
    if (s_options.IsNetworked() && s_options.netPort >= 0 && nwConfigBase::s_pInstance != nullptr) {
        nwConfigBase::s_pInstance->m_nPort = static_cast<unsigned short>(s_options.netPort);
    }
}

bool SnowvaleNetworkFrame(bool* failed)
{
    if (!s_options.server || !s_bWaiting) {
        return true;
    }
    const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    // The clock starts at the first map frame and not at Install, so time spent in start-up does
    // not use up the clients' wait.
    if (!s_bWaitStarted) {
        s_bWaitStarted = true;
        s_waitStart = Clock::now();
        if (socket != nullptr) {
            // Named here when no port was reserved, or when the socket's is another.
            ShowHostAddress(socket->GetTransport()->GetPort());
            std::printf("  network: waiting for %d client%s\n", gcNetGame::s_nMaxConnections,
                        gcNetGame::s_nMaxConnections == 1 ? "" : "s");
            std::fflush(stdout);
        }
    }
    int connected = 0;
    for (int slot = 0; socket != nullptr && slot < socket->GetMaxConnections(); ++slot) {
        // A slot without a connection yields null and adds nothing, so the count covers
        // connections that are up at this moment, not those that once were.
        const nwConnection* connection = nwSocket::GetConnection(socket->GetConnection(slot));
        connected += connection != nullptr && connection->IsConnected() ? 1 : 0;
    }
    if (socket != nullptr && connected >= gcNetGame::s_nMaxConnections) {
        s_bWaiting = false;
        return true;
    }
    // Without a socket no client could arrive, so the run ends on this first check instead of
    // waiting out the time.
    if (socket == nullptr) {
        // Flushing stdout first keeps its earlier lines ahead of the error when both streams go to
        // the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: no game socket to host on (its port may be taken); the game ends\n");
        *failed = true;
        s_bWaiting = false;
        platform::os::RequestEndOfRun(true);
    } else if (Clock::now() - s_waitStart > std::chrono::seconds(s_options.netWait)) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: not every client joined within %d s; the game ends\n", s_options.netWait);
        *failed = true;
        s_bWaiting = false;
        platform::os::RequestEndOfRun(true);
    }
    return false;
}

void SnowvaleNetworkConnectionError(int mapFrames, bool* failed)
{
    // Nothing is done for a run that joins no one, once a map frame has run, or while the net game
    // is still active.
    if (s_options.connect.empty() || mapFrames > 0 || (gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0) {
        return;
    }
    // The session is over before any map came: nothing more can arrive.
    if (!s_bJoined) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: the join to %s failed before a map arrived; the game ends\n",
                     s_options.connect.c_str());
        *failed = true;
    } else {
        std::printf("  network: the session with %s ended before a map arrived\n", s_options.connect.c_str());
    }
    platform::os::RequestEndOfRun(true);
}

void SnowvaleNetworkReport()
{
    // Detached first, so that connections closed after the report no longer change the sums.
    nwConnection::s_pEndObserver = nullptr;
    if (!s_options.IsNetworked()) {
        std::printf("  network: offline\n");
        return;
    }
    const char* role = s_options.server ? "host" : "client of";
    if (s_address.empty()) {
        // With no address noted, a host had no socket to name, and a client falls back on the
        // address it was told to join.
        s_address = s_options.server ? "no socket" : s_options.connect;
    }
    char roundTrip[48] = "no round trip";
    if (s_nLastRoundTrip >= 0) {
        std::snprintf(roundTrip, sizeof(roundTrip), "last round trip %d ticks", s_nLastRoundTrip);
    }
    std::printf("  network: %s %s, mode %s; %d connection%s (ended with error %s); sent %d packets (%d bytes), "
                "received %d packets (%d bytes); %d resends; %s\n",
                role, s_address.c_str(), ModeName(nwNetwork::s_gameMode), s_nConnections,
                s_nConnections == 1 ? "" : "s", s_ends.empty() ? "-" : s_ends.c_str(), s_total.packetsSent,
                s_total.bytesSent, s_total.packetsReceived, s_total.bytesReceived, s_total.resends, roundTrip);
}
