#pragma once
// The server hands an entity's control to a client id (0: the host).

#include "core/objects/cHandle.h"
#include "net/gcMsgGame.h"

class gcMsgAssignEntityControl final : public gcMsgGame<gcMsgAssignEntityControl, 20, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgAssignEntityControl";
    // The owner's signed field.
    static constexpr int kOwnerBits = 8;

    explicit gcMsgAssignEntityControl(const cHandle& entity = cHandle(), int owner = 0)
        : m_entity(entity), m_nOwner(owner)
    {
    }

    cHandle m_entity;
    // kOwnerBits signed; one the field cannot hold is sent as -1 (none).
    int m_nOwner;

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgAssignEntityControl& msg, nwConnectionHandle from) = nullptr;
};
