#pragma once
// The game's messages until their wire forms join: each carries its registered type and writes and reads
// nothing, so a peer passes over it by its length.

#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgType.h"

template <unsigned char Id> class gcMsgNarrow : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = Id;

    // nwMsg: the record the game's static initialiser registered (registered here without a factory when
    // a message is sent before it ran).
    const nwMsgType& GetType() const override { return nwMsgType::Registered(s_pType, Id, 0, "gcMsg", nullptr); }
    // nwMsg: no payload yet.
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    // nwMsg: no effect yet.
    void Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {}

    static inline nwMsgType* s_pType = nullptr;
};
