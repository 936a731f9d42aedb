#pragma once
// Tells peers that an entity is gone: its object key (the exclusive or of its GUID's halves).

#include "net/gcMsgNarrow.h"

class gcMsgEntityDestroy final : public gcMsgNarrow<22>
{
public:
    explicit gcMsgEntityDestroy(unsigned int key = 0) : m_nKey(key) {}

    unsigned int m_nKey;
};
