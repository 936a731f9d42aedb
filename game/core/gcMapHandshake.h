#pragma once
// The receipts of the map handshake: which map and instance peers play, which regions they load, and
// which peers are ready. The messages live below the game, so the game installs these as their effects.

#include "net/socket/nwHandle.h"

class gcMsgLoadMap;
class gcMsgLoadedState;
class gcMsgLoadRegions;
class nwConnection;

class gcMapHandshake
{
public:
    // Installs the receipts (or removes them).
    static void Install(bool install);

    // The game takes the map, loading screen, instance id and initial regions, ends a ready map of
    // another instance, and the server is no longer taken as ready.
    static void OnLoadMap(const gcMsgLoadMap& msg, nwConnectionHandle from);
    // Answers with this machine's loaded state.
    static void OnRequestLoadedState(nwConnectionHandle from);
    // A peer on another instance is told the map to load; else the peer's readiness and regions.
    static void OnLoadedState(const gcMsgLoadedState& msg, nwConnectionHandle from);
    // A running map loads the regions its server names; a host takes no client's.
    static void OnLoadRegions(const gcMsgLoadRegions& msg, nwConnectionHandle from);
    // A client that has no map yet asks its server for one.
    static void OnClientConnected();

    // The map is current (none while the loader's thread builds one) and loaded.
    static bool IsMapReady();
    // The map is ready and its frame loop runs.
    static bool IsMapRunning();
    // No session, or the host of one.
    static bool IsAuthority();
    // A client of a session.
    static bool IsClient();
    // The game socket's connection of handle while it is connected, else null.
    static nwConnection* LiveConnection(nwConnectionHandle handle);
    // Whether from is this client's connection to its server.
    static bool FromServer(nwConnectionHandle from);
};
