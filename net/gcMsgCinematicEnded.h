#pragma once
// A peer's cinematic ended: what the receiver remembers of the sender's connection is forgotten, so that the
// state goes to it in full again.

#include "net/gcMsgGame.h"

class gcMsgCinematicEnded final : public gcMsgGame<gcMsgCinematicEnded, 30, 0, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgCinematicEnded";

    gcMsgCinematicEnded() {}

    // nwMsg: no fields.
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    // nwMsg: the receipt.
    void Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle from) override
    {
        if (s_pReceived != nullptr) {
            s_pReceived(from);
        }
    }

    // The receipt of a message from connection from; the game installs it.
    static inline void (*s_pReceived)(nwConnectionHandle from) = nullptr;
};
