#pragma once
// The network game session. For now only the client's connection handle; the session grows here
// later.

// A connection of the game socket; 0 for none.
using nwConnectionHandle = unsigned int;

class gcNetGame
{
public:
    // On a client, the connection to the server; 0 for none.
    static nwConnectionHandle s_hClientConnection;
};
