#pragma once
// The frame of the text values that pick, by a code, one text of the record a nested index names (a user,
// a friend, a mail, a game, a network query): the shared text-value frame with the index and the code.

#include "game/script/core/gcStringValueFrame.h"
#include "game/script/selectors/gcDesiredValue.h"

template <class Self, class Base = gcStringValue> class gcIndexedStringFrame : public gcStringValueFrame<Self, Base>
{
public:
    explicit gcIndexedStringFrame(cBase* owner) : gcStringValueFrame<Self, Base>(owner), m_index(this) {}

    // The text-value frame: the index (nested), then the code. A record that opens with more, or orders
    // them otherwise, is read by the class's own ReadFields.
    bool ReadFields(cReadBlock& block, cMemPool*)
    {
        m_index.Read(block);
        return block.Read(m_nCode);
    }
    // The text-value frame: the index.
    void VisitFields(unsigned int flags, cBase::VisitFunc visit, void* context, unsigned int mode)
    {
        m_index.VisitReferences(flags, this, visit, context, mode);
    }

    gcDesiredValue m_index;
    int m_nCode = 0;
};
