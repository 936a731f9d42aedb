#pragma once
// The state of an entity that every machine simulates, sent once by its owner; written like the
// entity-state message, full by default.

#include "core/objects/cHandle.h"
#include "net/gcMsgNarrow.h"

class gcMsgUpdateEntityStateSimulated final : public gcMsgNarrow<23>
{
public:
    explicit gcMsgUpdateEntityStateSimulated(const cHandle& entity = cHandle(), bool full = true)
        : m_entity(entity), m_bFull(full)
    {
    }

    cHandle m_entity;
    bool m_bFull;
};
