#pragma once
// Asks every peer for its loaded state (a server or local game does as its map starts).

#include "net/gcMsgGame.h"

class gcMsgRequestLoadedState final : public gcMsgGame<gcMsgRequestLoadedState, 31, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgRequestLoadedState";
    gcMsgRequestLoadedState() {}

    // nwMsg: no fields.
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    // nwMsg: no fields; the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    // The receipt of a request from connection from; the game installs it.
    static inline void (*s_pReceived)(nwConnectionHandle from) = nullptr;
};
