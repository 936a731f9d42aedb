#pragma once
// The accepting side's first reliable message on a new connection: the connecting side is now connected.

#include "net/messages/nwMsg.h"

class nwMsgType;
class nwMsgBuffer;

class nwMsgConnectionAccepted final : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 1;

    // nwMsg: registered on the first call.
    const nwMsgType& GetType() const override;
    // nwMsg: no payload.
    void Write(cOutStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle) const override {}
    // nwMsg: the connection it came by is connected, its pong clock starting now.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    // The factory of the type.
    static nwMsg* New(nwMsgBuffer& buffer);

    static nwMsgType* s_pType;
};
