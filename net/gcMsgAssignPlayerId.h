#pragma once
// The host tells a client which player slot it got, with the slot's entity; the game writes and
// reads its payload.

#include "core/objects/cHandle.h"
#include "net/gcMsgNarrow.h"

class gcMsgAssignPlayerId final : public gcMsgNarrow<11>
{
public:
    static constexpr int kNameSize = 20;

    gcMsgAssignPlayerId() {}

    // The client's own controller id and the player slot, 5 bits each on the wire.
    int m_nControllerId = 0;
    int m_nSlot = 0;
    cHandle m_entity;
    // Terminated; at most kNameSize - 1 characters.
    char m_name[kNameSize] = {};
};
