#pragma once
// A client asks the host for a player slot for one of its local controllers.

#include "net/gcMsgGame.h"

class gcMsgRequestPlayerId final : public gcMsgGame<gcMsgRequestPlayerId, 10, 0, nwMsgType::kFromClient>
{
public:
    static constexpr const char* kName = "gcMsgRequestPlayerId";
    static constexpr int kNameSize = 20;

    gcMsgRequestPlayerId() {}

    // nwMsg: the fields in wire order.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The fields in wire order; a payload too short for them leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    // The device id on the client (5 bits, signed).
    int m_nControllerId = -1;
    // Terminated; at most kNameSize - 1 characters.
    char m_name[kNameSize] = {};
    float m_fJoinParam = 0.0f;
    // The client's map instance: a request for another is ignored.
    unsigned int m_nMapLoadTag = 0;

    // The receipt of a message read from connection from; the game installs it.
    static inline void (*s_pReceived)(const gcMsgRequestPlayerId& msg, nwConnectionHandle from) = nullptr;
};
