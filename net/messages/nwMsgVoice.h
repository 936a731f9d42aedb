#pragma once
// Voice data of one talker. The host plays what it may hear and hands every voice message to the headset
// to pass on; a client plays what arrives.

#include "net/messages/nwMsg.h"

class nwMsgType;
class nwMsgBuffer;

class nwMsgVoice final : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 3;
    static constexpr int kMaxData = 512;

    nwMsgVoice() = default;
    // A message carrying length bytes of data (at most kMaxData are kept).
    nwMsgVoice(int talker, const char* data, int length);

    // nwMsg: registered on the first call.
    const nwMsgType& GetType() const override;
    // nwMsg: talker (4-bit signed, compact), length (10 bits, compact), then the data at the next byte.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: only from a live connection of the game socket; data over kMaxData bytes is ignored.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    // The factory of the type.
    static nwMsg* New(nwMsgBuffer& buffer);

    signed char m_nTalker = 0;
    unsigned short m_nLength = 0;
    char m_data[kMaxData] = {};

    static nwMsgType* s_pType;
};
