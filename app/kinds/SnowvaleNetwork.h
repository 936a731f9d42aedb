#pragma once
// The network session of a run: hosting or joining over UDP on the loopback address, a host's wait for its
// clients, and the line that reports the session (role, address, mode, connections and how they ended,
// traffic each way, resends, last round trip), or "offline".

#include "app/SnowvaleOptions.h"

// Before the engine starts: picks the UDP transport for a session and watches every connection's end; a host given
// a port binds it and prints it, so that peers know it before start-up's screens have run.
void SnowvaleNetworkInstall(const SnowvaleOptions& options);
// Once the game is loaded, before the game loop starts the session: the configured port from /net_port.
void SnowvaleNetworkGameLoaded();
// At each map frame: false while a host still waits for its clients (the frame does not count); sets failed,
// with the reason on stderr, once the wait has run out.
bool SnowvaleNetworkFrame(bool* failed);
// A connection error: a client whose session ended before any map frame ran ends the game, failed when it
// never joined.
void SnowvaleNetworkConnectionError(int mapFrames, bool* failed);
// The session's line.
void SnowvaleNetworkReport();
