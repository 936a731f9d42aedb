#pragma once
// A client asks the host for a player for one of its local controllers; the game writes and reads
// its payload.

#include "net/gcMsgNarrow.h"

class gcMsgRequestPlayerId final : public gcMsgNarrow<10>
{
public:
    static constexpr int kNameSize = 20;

    gcMsgRequestPlayerId() {}

    // The device id on the client (5 bits on the wire).
    int m_nControllerId = 0;
    // Terminated; at most kNameSize - 1 characters.
    char m_name[kNameSize] = {};
    float m_fJoinParam = 0.0f;
    // The client's map load number: a request for another map is ignored.
    unsigned int m_nMapLoadTag = 0;
};
