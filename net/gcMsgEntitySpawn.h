#pragma once
// Tells a peer that a dynamic entity exists; the game writes and reads its payload.

#include "core/objects/cHandle.h"
#include "net/nwMsg.h"

class gcMsgEntitySpawn : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 6;

    explicit gcMsgEntitySpawn(const cHandle& entity = cHandle()) : nwMsg(kTypeId), m_entity(entity) {}

    cHandle m_entity;
};
