#pragma once
// The host's replicated state of its current map; the game writes and reads its payload.

#include "core/objects/cGUID.h"
#include "net/gcMsgNarrow.h"

class gcMsgUpdateMapState final : public gcMsgNarrow<15>
{
public:
    explicit gcMsgUpdateMapState(bool full = false, const cGUID& map = cGUID()) : m_bFull(full), m_map(map) {}

    bool m_bFull;
    cGUID m_map;
};
