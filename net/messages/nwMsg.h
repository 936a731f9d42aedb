#pragma once
// A network message: an object that writes itself to a bit stream and, on the receiving side, reads
// itself and performs its effect.

#include "net/socket/nwHandle.h"

class cInStream;
class cOutStream;
class nwMsgType;
struct nwAddress;

// Built on the sender's stack, or by its type's factory in a receiving connection's scratch buffer; never
// destroyed through the base, which is why there is no virtual destructor.
class nwMsg
{
public:
    // The message's registered type; the base answers record 0, which is never registered.
    virtual const nwMsgType& GetType() const;
    // Writes the payload; clearing the stream's send flag withdraws the message. The handles and address
    // are those of the connection written for, or the socket with no address and no connection when one
    // payload is written for all connections.
    virtual void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
                       nwConnectionHandle connection) const = 0;
    // Reads the payload and performs the message's effect on the receiving side.
    virtual void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
                      nwConnectionHandle connection) = 0;

    // The wire id of the message's type.
    unsigned char GetTypeId() const;

protected:
    nwMsg() = default;
    ~nwMsg() = default;
    nwMsg(const nwMsg&) = default;
    nwMsg& operator=(const nwMsg&) = default;
};
