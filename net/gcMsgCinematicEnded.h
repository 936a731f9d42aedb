#pragma once
// The cinematic-ended message: tells peers that a full-screen cinematic has ended. No payload.

#include "net/gcMsgNarrow.h"

class gcMsgCinematicEnded final : public gcMsgNarrow<30>
{
public:
    gcMsgCinematicEnded() {}
};
