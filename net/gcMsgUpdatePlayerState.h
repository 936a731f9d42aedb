#pragma once
// The host's replicated block of one player slot; the game writes and reads its payload.

#include "net/nwMsg.h"

class gcMsgUpdatePlayerState : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 9;

    explicit gcMsgUpdatePlayerState(int slot = 0, bool force = false) : nwMsg(kTypeId), m_nSlot(slot), m_bForce(force)
    {
    }

    int m_nSlot;
    // Every block is written, whatever the connection already has.
    bool m_bForce;
};
