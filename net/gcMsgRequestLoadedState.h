#pragma once
// Asks every peer for its loaded state (a server or local game does as its map starts).

#include "net/gcMsgNarrow.h"

class gcMsgRequestLoadedState final : public gcMsgNarrow<31>
{
public:
    gcMsgRequestLoadedState() {}

    // nwMsg: no fields; the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    // The receipt of a request from connection from; the game installs it.
    static inline void (*s_pReceived)(nwConnectionHandle from) = nullptr;
};
