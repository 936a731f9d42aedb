#pragma once
// The host's replicated state of its current map; the game writes and reads its payload.

#include "core/objects/cGUID.h"
#include "net/nwMsg.h"

class gcMsgUpdateMapState : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 15;

    explicit gcMsgUpdateMapState(bool full = false, const cGUID& map = cGUID())
        : nwMsg(kTypeId), m_bFull(full), m_map(map)
    {
    }

    bool m_bFull;
    cGUID m_map;
};
