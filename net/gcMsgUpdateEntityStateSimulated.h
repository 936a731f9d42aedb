#pragma once
// The state of an entity that every machine simulates, sent by its owner and passed on by the host; written
// like the entity-state message, full by default.

#include "net/gcMsgUpdateEntityState.h"

class gcMsgUpdateEntityStateSimulated final : public gcMsgEntityState<gcMsgUpdateEntityStateSimulated, 23>
{
public:
    static constexpr const char* kName = "gcMsgUpdateEntityStateSimulated";
    // Simulated everywhere, such an entity may have no owner and still sends its state.
    static constexpr bool kOwnerNeeded = false;

    explicit gcMsgUpdateEntityStateSimulated(const cHandle& entity = cHandle(), bool full = true)
    {
        m_entity = entity;
        m_bFull = full;
    }
};
