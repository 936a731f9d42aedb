#pragma once
// Tells a peer that a dynamic entity exists; the game writes and reads its payload.

#include "core/objects/cHandle.h"
#include "net/gcMsgNarrow.h"

class gcMsgEntitySpawn final : public gcMsgNarrow<6>
{
public:
    explicit gcMsgEntitySpawn(const cHandle& entity = cHandle()) : m_entity(entity) {}

    cHandle m_entity;
};
