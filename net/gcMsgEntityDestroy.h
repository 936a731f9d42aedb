#pragma once
// Tells peers that an entity is gone: its object key (the exclusive or of its GUID's halves).

#include "net/gcMsgGame.h"

class gcMsgEntityDestroy final : public gcMsgGame<gcMsgEntityDestroy, 22, 0, nwMsgType::kFromEither>
{
public:
    static constexpr const char* kName = "gcMsgEntityDestroy";

    explicit gcMsgEntityDestroy(unsigned int key = 0) : m_nKey(key) {}

    unsigned int m_nKey;

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgEntityDestroy& msg, nwConnectionHandle from) = nullptr;
};
