#pragma once
// The host's replicated game state; the game writes and reads its payload.

#include "net/gcMsgNarrow.h"

class gcMsgUpdateGameState final : public gcMsgNarrow<14>
{
public:
    explicit gcMsgUpdateGameState(bool full = false) : m_bFull(full) {}

    bool m_bFull;
};
