#pragma once
// The host tells a newly accepted client its client id (its connection slot on the host plus one).

#include "net/gcMsgGame.h"

class gcMsgConnected final : public gcMsgGame<gcMsgConnected, 19, 0, nwMsgType::kFromServer>
{
public:
    static constexpr const char* kName = "gcMsgConnected";

    explicit gcMsgConnected(int clientId = 0) : m_nClientId(clientId) {}

    // nwMsg: the client id, 8 bits signed.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: ReadFields, then the receipt: a client takes the id from its server only.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
    // The client id; a payload too short for it leaves the message as it was and gives false.
    bool ReadFields(cInStream& stream);

    int m_nClientId;
};
