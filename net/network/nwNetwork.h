#pragma once
// The network layer's facade: the game mode, the one game socket, the network memory pool, the per-frame
// update in its fixed order, and the platform network layer's queries with the answers this console gives
// without one.

#include "core/system/cTimeValue.h"
#include "net/socket/nwHandle.h"
#include "net/transport/nwTransport.h"

class cMemPool;
class nwLobby;

class nwNetwork
{
public:
    enum nwGameMode : int
    {
        kModeNone = 0, // offline
        kModeInternet = 1,
        kModeLocal = 2,
        kModeAdHoc = 3,
    };

    // The "nwNetwork" pool, made on first use: 2 x the configured reliable buffer size + 77,824 bytes.
    // Sockets, connection tables, connections and reliable buffers come from it.
    static cMemPool* GetMemPool();
    // The size the pool is made with for a reliable buffer size.
    static unsigned int GetMemPoolSize(int reliableBufferSize);

    // Destroys the game socket, stores the mode and, going offline, takes the lobby offline too.
    static void SetGameMode(nwGameMode mode);
    // Replaces the game socket by one of the platform's game transport on port (0xFFFF: the configured
    // port) with room for maxConnections; its handle, 0 when it cannot be made.
    static nwSocketHandle CreateGameSocket(int maxConnections, unsigned short port);
    // Destroys the game socket when it exists, telling s_pGameSocketClosing first.
    static void DestroyGameSocket();
    static nwSocketHandle GetGameSocket() { return s_hGameSocket; }
    // The configured game version.
    static unsigned int GetGameVersion();
    // Once a frame: the platform, then (while a game mode is set) the lobby, stats tracking, the headset
    // and the sockets.
    static void Update(cTimeValue dt);
    // The lobby service, or null (none on this console).
    static nwLobby* GetLobby();

    // The interface marks.
    static void StartInterface();
    static void StopInterface();
    static void CheckSecurity();
    static bool IsInterfaceStarted() { return s_bInterfaceStarted; }
    static bool IsInterfaceNeedsStart() { return !s_bInterfaceStarted; }
    static bool IsInterfaceSecure() { return s_bInterfaceSecure; }

    // The platform network layer: its answers on this console, where there is none. The game transport
    // is the stand-in's choice (0, none, unless a test or the host picks one).
    static nwTransportType PlatformGetGameTransport();
    static bool PlatformUpdate(cTimeValue dt);
    static int GetLastPlatformError() { return 0; }
    static int GetLastPlatformSubError() { return 0; }
    static void Configure() {}
    static void ListInterfaces() {}
    static void SetInterface(int) {}
    // Opens a web page; here it only notes the call and the address in the stand-ins' record.
    static void StartWebBrowser(const char* address, cTimeValue time);
    static int GetNumInterfaces() { return 0; }
    static int GetSelectedInterface() { return -1; }
    static bool IsInterfaceValid(int) { return false; }
    static bool IsInterfaceStarting() { return false; }
    static bool IsInterfaceCableConnected() { return true; }
    static bool IsCheckingSecurity() { return false; }
    // Copy the platform's interface texts into buffer (size bytes); the empty text on the console.
    static void GetInterfaceName(int index, char* buffer, int size);
    static void GetInterfaceStatus(char* buffer, int size);
    static void GetLastErrorString(char* buffer, int size);
    static void GetEULA(char* buffer, int size);

    static nwGameMode s_gameMode;
    static nwSocketHandle s_hGameSocket;
    static int s_lastError;
    // Hooks the game installs while it runs: a network error, an established connection.
    static void (*s_errorNotify)();
    static void (*s_networkConnEst)();
    // Told of the game socket just before it is destroyed, whoever destroys it: a session running on it
    // ends with it.
    static void (*s_pGameSocketClosing)(nwSocketHandle socket);
    static bool s_bInterfaceStarted;
    static bool s_bInterfaceSecure;
    // The platform's lobby service: none on this console. A platform layer that has one (or a test)
    // installs it here.
    static nwLobby* s_pPlatformLobby;
};
