#pragma once
// The network game session. For now the client's connection handle, the session flags and the
// clients' region check; the session grows here later.

#include "core/system/cTimeValue.h"

// A connection of the game socket; 0 for none.
using nwConnectionHandle = unsigned int;

class nwConnection;
class nwMsg;

class gcNetGame
{
public:
    enum eFlags : unsigned int
    {
        kFlagActive = 0x1, // network play active
        kFlagClient = 0x2, // this machine is a client
        // Peers already follow this machine's cinematics: loads are not announced to them.
        kFlagNoAnnounce = 0x4,
        // Waiting loops and the game loop: the server bit (the same bit as above) and buffered sends.
        kFlagServer = 0x4,
        kFlagBufferedSends = 0x8,
    };

    // Whether every connected client reports the regions this machine has loaded. True when
    // network play is off or this machine is a client; no client connects in this build, so a
    // server has none out of step either.
    static bool AreClientsInSync();

    // Waiting loops and the game loop. Until the session is built these only count their calls;
    // the server's readiness is set by whoever plays the server.
    // True when the client's server connection exists and the server reports ready.
    static bool IsServerReady();
    // Sends the buffered messages of the game socket.
    static void SendAllBufferedMessages();
    // Hands msg with a send method (an nwConnection::nwSendMethod), a send mask and a connection
    // to skip (0: none) to the game socket for every connection; nothing without a game socket. Each
    // send is noted in the call record with the message type id.
    static void SendToAll(int method, const nwMsg& msg, unsigned int sendMask, nwConnectionHandle except);
    // The network game's per-frame update.
    static void Update(cTimeValue time);
    static bool s_bServerReady;
    static int s_nSendBufferedCalls;
    static int s_nUpdateCalls;

    // On a client, the connection to the server; 0 for none.
    static nwConnectionHandle s_hClientConnection;
    // That connection on the game socket; null without one.
    static nwConnection* GetClientConnection();
    // The session flags (eFlags).
    static unsigned int s_nFlags;
    // The most clients a host accepts; 0 until the session reads its command line.
    static int s_nMaxConnections;
    // This machine's client id: 0 on the host and offline; on a client -1 until the host assigns
    // one. Entities owned by this machine carry it.
    static int s_nServerClientId;

    // ---- The game loop's start and end of the session ----
    // Applies the network command-line options. Until the session is built this only notes the
    // call: no client starts and the next-map request stays.
    static void HandleCommandLine();
    // Stops the network game: the flags are cleared and the game socket closed.
    static void Stop();

    // Send masks: bit 2 << i of a connection's mask lets region i's state go to it. Every
    // connection shares one mask until connections keep their own.
    static void SetAllSendMaskOnOff(unsigned int on, unsigned int off);
    static unsigned int s_nSendMask;

    // ---- The end of a map ----
    // Forgets what every connection was sent of the replicated objects, players and entities.
    // Recorded until connections keep such records.
    static void ResetAllNetworkConnections();
};
