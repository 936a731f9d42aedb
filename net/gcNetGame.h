#pragma once
// The network game session: starts and stops a client (or a host) on the game socket, keeps the session
// flags the game layer tests, routes messages to every peer or to the server, keeps the connections' send
// masks, runs the network update each frame and flushes the queued messages at the end of it, applies the
// network values of the command line and turns connection errors into game events.

#include "core/system/cTimeValue.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwHandle.h"
#include "net/socket/nwSocket.h"
#include "net/transport/nwAddress.h"

#include <atomic>

class nwMsg;

class gcNetGame
{
public:
    enum eFlags : unsigned int
    {
        kFlagActive = 0x1, // a network session is active
        kFlagClient = 0x2, // this machine is a client
        kFlagHost = 0x4,   // this machine is the host
        // Copy of the configuration's networked-session flag: peers share random seeds and queued messages
        // leave at the end of each frame.
        kFlagNetworkedSession = 0x8,
        kFlagSeedSent = 0x10, // the shared random seed went to the peers
        // The host bit as the loading code and the game loop name it: peers follow this machine's loads,
        // so they are not announced to it; it serves.
        kFlagNoAnnounce = kFlagHost,
        kFlagServer = kFlagHost,
        kFlagBufferedSends = kFlagNetworkedSession,
    };
    // What Stop and the loss of the server connection clear: all but the networked-session bit.
    static constexpr unsigned int kStopFlags = kFlagActive | kFlagClient | kFlagHost | kFlagSeedSent;
    // Send-mask bits: the peer is ready; the low half (readiness and the first regions) that resets clear.
    static constexpr unsigned int kMaskReady = 0x1;
    static constexpr unsigned int kMaskResettable = 0xFFFF;
    // The most clients a host takes. A client's id is its connection slot plus one, and an entity's owner
    // travels in a signed 4-bit field: ids 1 to 7 fit, an eighth client would arrive as -8.
    static constexpr int kMaxClients = 7;

    // What the session needs of the game above it, installed by the game while it runs.
    struct tHooks
    {
        // Raises "OnConnectionError" for the connection's player with the error's entry.
        void (*connectionError)(nwConnectionHandle connection, nwConnection::nwConnectionError error) = nullptr;
        // Raises "OnLobbyNotification".
        void (*lobbyNotification)() = nullptr;
        // The current map's index in the game's map list; -1 when it is empty or not listed.
        int (*currentMapIndex)() = nullptr;
        // The index in the map's region list of the current map's current region which (0 or 1); -1 when
        // there is none or it is not listed.
        int (*currentRegionIndex)(int which) = nullptr;
        // Forgets what the game, the current map, the players and the entities remember of a connection slot.
        void (*resetConnection)(int slot) = nullptr;
        // A join: the default controller, no current map, loading screen or initial regions, a new map
        // instance id.
        void (*prepareJoin)() = nullptr;
        // A client's connection to its server has come up.
        void (*clientConnected)() = nullptr;
    };
    static tHooks s_hooks;
    // The program's own report of a lost connection, after the session has acted; null runs nothing.
    static void (*s_pOnConnectionError)();

    // Starts a client session connected to address with name; false, and no session, when the game socket
    // or the connection cannot be made.
    static bool StartClient(bool throughLobby, const nwAddress& address, const char* name);
    // Starts a host session: a game socket on the configured port accepting up to s_nMaxConnections
    // peers; false, and no session, without a socket.
    static bool StartHost();
    // Ends an active session: the game socket goes, the client id is 0 and every flag but the
    // networked-session bit is cleared.
    static void Stop();
    // Once a frame and in the waiting loops: the network update, lobby notifications and settings, and
    // the established-connection hook when a client's connection comes up.
    static void Update(cTimeValue dt);
    // Every connection sends what it has queued.
    static void SendAllBufferedMessages();
    // Queues msg on every connection of the game socket but except (0: none); false without a socket.
    static bool SendToAll(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
                          nwConnectionHandle except);
    static bool SendToAll(int method, const nwMsg& msg, unsigned int mask, nwConnectionHandle except)
    {
        return SendToAll(static_cast<nwConnection::nwSendMethod>(method), msg, mask, except);
    }
    // Queues msg on the client's connection to its server, when there is one.
    static void SendToServer(nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask);
    // mask = (mask | on) & ~off on the server connection and on every connection of the game socket.
    static void SetAllSendMaskOnOff(unsigned int on, unsigned int off);
    // 1 on a client with its server connection; else the game socket's connections that are not closed.
    static int GetNumActiveConnections(unsigned int mask = 0);
    // The server connection exists and its peer is ready.
    static bool IsServerReady();
    // On a host: every ready connection holds the current map's regions.
    static bool AreClientsInSync();
    // Forgets what the replication code remembers of connection slot 0 (at the end of a map).
    static void ResetAllNetworkConnections();
    // Sets the connection limit, held to 0..kMaxClients.
    static void SetMaxConnections(int count);
    // The network values of the command line: connection limit, game mode, then a host or a join.
    static void HandleCommandLine();
    // The error callback of every connection of the session.
    static void OnConnectionError(nwConnectionHandle connection, nwConnection::nwConnectionError error);
    // The session's game socket is being destroyed by anything but the session's own stop (a mode change, a
    // test's or tool's teardown): the session ends as one that lost its server does, at once, and the loss
    // of each of its connections is told at the next Update, outside whatever destroyed the socket.
    static void OnGameSocketClosing(nwSocketHandle socket);
    // The send-mask bit of a region index: 2 << n for 0 <= n <= 30, else none.
    static unsigned int RegionBit(int index);

    // The client's connection to its server; null without one.
    static nwConnection* GetClientConnection();
    // No session, or the host of one: this machine decides what the peers follow.
    static bool IsAuthority();
    // A client of a session.
    static bool IsClient();
    // The game socket's connection of handle while it is connected, else null.
    static nwConnection* LiveConnection(nwConnectionHandle handle);
    // Whether from is this client's live connection to its server.
    static bool IsFromServer(nwConnectionHandle from);

    // Atomic: the loader's thread reads both while it builds entities, and a script on the main thread may
    // stop or start the session meanwhile.
    static std::atomic<unsigned int> s_nFlags;
    static nwConnectionHandle s_hClientConnection;
    // This machine's client id: 0 on the host and offline; on a client -1 until the host assigns one.
    static std::atomic<int> s_nServerClientId;
    // The connection limit (0..kMaxClients, SetMaxConnections); 0 means no peers are expected.
    static int s_nMaxConnections;
    // Calls of the per-frame update and of the end-of-frame send, for the loops' tests.
    static int s_nUpdateCalls;
    static int s_nSendBufferedCalls;

private:
    // What Stop does, without noting the call (the starts begin with it).
    static void StopSession();
    // The established-connection hook when a host accepts a peer.
    static void OnAccepted(nwConnectionHandle connection);
    // The interface start and its wait, before a host or a join.
    static void StartInterface(int mode);
    static bool s_bClientReported;
    // The game socket the running session was started on; 0 without one.
    static nwSocketHandle s_hSessionSocket;
    // Connections of a session whose socket went under it, still to be told as lost.
    static nwConnectionHandle s_lostConnections[nwSocket::kMaxConnections];
    static int s_nLostConnections;
};
