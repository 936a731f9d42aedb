#pragma once
// The game socket as the game's tests and fuzz targets use it: a real socket on the network stand-in's
// in-memory link, with connections already connected to link addresses of their own, and the observers
// that see each message a socket or a connection is asked to send.

#include "net/socket/nwSocket.h"

namespace snowtools {

// Reliable buffers of this many bytes: eight connections fit the network pool with room to spare.
constexpr int kTestReliableBufferSize = 2048;

// Opens the game socket on an ephemeral link port with room for eight connections (the game socket
// before is destroyed); observer, when given, sees every SendToAll. False when it cannot be made.
bool OpenGameSocket(nwSocket::SendObserver observer = nullptr, void* context = nullptr);
// A connection on the game socket, connected as an accepted peer would be, with every send-mask bit set;
// its handle, 0 when there is no game socket or no free slot.
nwConnectionHandle AddConnection();
// Destroys the game socket and clears both send observers.
void CloseGameSocket();
// The slot of connection on the game socket; -2 when it is none of the socket's.
int GameConnectionSlot(const nwConnection& connection);

} // namespace snowtools
