#pragma once
// Asks every peer for its loaded state (a server or local game does as its map starts).

#include "net/gcMsgNarrow.h"

class gcMsgRequestLoadedState final : public gcMsgNarrow<31>
{
public:
    gcMsgRequestLoadedState() {}
};
