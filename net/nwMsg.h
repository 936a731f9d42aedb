#pragma once
// A network message. For now only what a sender needs to hand one to a socket; the wire form and
// dispatch grow here later.

// One message of a registered type (nwMsgType), built on the sender's stack.
class nwMsg
{
public:
    explicit nwMsg(unsigned char typeId) : m_typeId(typeId) {}
    virtual ~nwMsg();
    nwMsg(const nwMsg&) = default;
    nwMsg& operator=(const nwMsg&) = default;

    // The wire id of the message's type.
    unsigned char GetTypeId() const { return m_typeId; }

private:
    unsigned char m_typeId;
};
