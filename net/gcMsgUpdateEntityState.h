#pragma once
// An entity's replicated state, sent by the machine that controls it; full updates carry every
// block. The game writes and reads its payload over the message's bit stream.

#include "core/objects/cHandle.h"
#include "net/gcMsgNarrow.h"

class gcMsgUpdateEntityState final : public gcMsgNarrow<17>
{
public:
    explicit gcMsgUpdateEntityState(const cHandle& entity = cHandle(), bool full = false)
        : m_entity(entity), m_bFull(full)
    {
    }

    cHandle m_entity;
    bool m_bFull;
};
