#pragma once
// A client acknowledges what it holds of one player slot; the game writes and reads its payload.

#include "net/nwMsg.h"

class gcMsgAckPlayerState : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 8;

    explicit gcMsgAckPlayerState(int slot = 0) : nwMsg(kTypeId), m_nSlot(slot) {}

    int m_nSlot;
};
