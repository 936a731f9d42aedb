#pragma once
// Moves an entity on the peer that controls it: a snap to a frame, or a timed move onto a node of another
// entity. The game fills it; the controlling peer applies it.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "math/mOCS.h"
#include "net/gcMsgNarrow.h"

class gcMsgEntityMoveTo final : public gcMsgNarrow<25>
{
public:
    enum eKind : unsigned char
    {
        kSnap = 0,
        kLerp = 1,
    };
    // The node index travels as a signed 10-bit integer.
    static constexpr int kNodeBits = 10;

    gcMsgEntityMoveTo() {}

    unsigned char m_nKind = kSnap;
    cHandle m_entity;
    // Kind 0.
    mOCS m_frame = mOCS::Identity();
    // Kind 1.
    cHandle m_target;
    short m_nNode = -1;
    cTimeValue m_duration;
    bool m_bPositionOnly = false;
};
