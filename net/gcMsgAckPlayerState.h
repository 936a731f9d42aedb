#pragma once
// A client acknowledges what it holds of one player slot; the game writes and reads its payload.

#include "net/gcMsgNarrow.h"

class gcMsgAckPlayerState final : public gcMsgNarrow<8>
{
public:
    explicit gcMsgAckPlayerState(int slot = 0) : m_nSlot(slot) {}

    int m_nSlot;
};
