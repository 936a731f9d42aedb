#pragma once
// The host tells a client which player slot its controller got, with the slot's entity.

#include "core/objects/cHandle.h"
#include "net/gcMsgGame.h"

class gcMsgAssignPlayerId final : public gcMsgGame<gcMsgAssignPlayerId, 11, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgAssignPlayerId";
    static constexpr int kNameSize = 20;

    gcMsgAssignPlayerId() {}

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // The client's own controller id and the player slot, 5 bits signed each.
    int m_nControllerId = -1;
    int m_nSlot = -1;
    cHandle m_entity;
    // Terminated; at most kNameSize - 1 characters.
    char m_name[kNameSize] = {};

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgAssignPlayerId& msg, nwConnectionHandle from) = nullptr;
};
