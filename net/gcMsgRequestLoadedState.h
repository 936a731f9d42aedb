#pragma once
// Asks every peer for its loaded state (a server or local game does as its map starts).

#include "net/nwMsg.h"

class gcMsgRequestLoadedState : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 31;

    gcMsgRequestLoadedState() : nwMsg(kTypeId) {}
};
