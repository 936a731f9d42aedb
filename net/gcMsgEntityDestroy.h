#pragma once
// Tells peers that an entity is gone: its object key (the exclusive or of its GUID's halves).

#include "net/nwMsg.h"

class gcMsgEntityDestroy : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = 22;

    explicit gcMsgEntityDestroy(unsigned int key = 0) : nwMsg(kTypeId), m_nKey(key) {}

    unsigned int m_nKey;
};
