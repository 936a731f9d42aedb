/*
 * Registers the message's type and, when one arrives, marks the connection it came by as accepted,
 * reading nothing from the stream.
 */
#include "net/messages/nwMsgConnectionAccepted.h"

#include "net/messages/nwMsgType.h"
#include "net/socket/nwSocket.h"

nwMsgType* nwMsgConnectionAccepted::s_pType = nullptr;

const nwMsgType& nwMsgConnectionAccepted::GetType() const
{
    return nwMsgType::Registered(s_pType, kTypeId, 0, "nwMsgConnectionAccepted", &New);
}

void nwMsgConnectionAccepted::Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle connection)
{
    // A handle that no longer finds a connection leaves the message without effect.
    if (nwConnection* accepted = nwSocket::GetConnection(connection)) {
        accepted->OnAccepted();
    }
}

nwMsg* nwMsgConnectionAccepted::New(nwMsgBuffer& buffer)
{
    return buffer.New<nwMsgConnectionAccepted>();
}
