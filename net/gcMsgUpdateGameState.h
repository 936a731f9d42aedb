#pragma once
// The host's replicated game state; the game writes and reads its payload.

#include "net/nwMsg.h"

class gcMsgUpdateGameState : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 14;

    explicit gcMsgUpdateGameState(bool full = false) : nwMsg(kTypeId), m_bFull(full) {}

    bool m_bFull;
};
