#pragma once
// The cinematic-ended message: tells peers that a full-screen cinematic has ended. No payload.

#include "net/nwMsg.h"

class gcMsgCinematicEnded : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 30;

    gcMsgCinematicEnded() : nwMsg(kTypeId) {}
};
