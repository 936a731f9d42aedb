#pragma once
// The host's replicated block of one player slot; the game writes and reads its payload.

#include "net/gcMsgNarrow.h"

class gcMsgUpdatePlayerState final : public gcMsgNarrow<9>
{
public:
    explicit gcMsgUpdatePlayerState(int slot = 0, bool force = false) : m_nSlot(slot), m_bForce(force) {}

    int m_nSlot;
    // Every block is written, whatever the connection already has.
    bool m_bForce;
};
