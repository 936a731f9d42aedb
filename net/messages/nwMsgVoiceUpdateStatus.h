#pragma once
// A change of a talker's voice state: a talker's channel and talking flag (kind 0), its voice flags (kind
// 1), a channel index (kind 2) or the voice permission (kind 3). The host forwards what a client addresses
// to others.

#include "net/messages/nwMsg.h"

class nwMsgType;
class nwMsgBuffer;

class nwMsgVoiceUpdateStatus final : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 4;

    enum eKind : unsigned char
    {
        kKindTalkerState = 0,
        kKindVoiceFlags = 1,
        kKindChannelIndex = 2,
        kKindAllow = 3,
    };

    // nwMsg: registered on the first call.
    const nwMsgType& GetType() const override;
    // nwMsg: talker (4-bit signed, compact), kind (2 bits), then the kind's fields.
    void Write(cOutStream& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) const override;
    // nwMsg: only from a live connection of the game socket; kinds 0 and 1 need the lobby.
    void Read(cInStream& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    // The factory of the type.
    static nwMsg* New(nwMsgBuffer& buffer);

    signed char m_nTalker = 0;
    unsigned char m_nKind = kKindTalkerState;
    signed char m_nChannel = 0;      // kind 0
    bool m_bFlag = false;            // kind 0
    bool m_bFlagA = false;           // kind 1
    bool m_bFlagB = false;           // kind 1
    signed char m_nChannelIndex = 0; // kind 2
    bool m_bAllow = false;           // kind 3

    static nwMsgType* s_pType;
};
