#pragma once
// An animation choice of a controller: the clip and how the controller starts it. For now what the
// controllers read when they start a choice; the sounds, events and the record read from data grow
// here later.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "engine/model/eAnimation.h"

class gcEntityAnimationConfig : public cBase
{
    SNOW_TYPE(gcEntityAnimationConfig)
public:
    enum eFlags : unsigned int
    {
        kFlagResetAnimationState = 0x8, // the model's layers are cleared before the clip starts
        kFlagHoldStart = 0x40,          // the clip is held at its start time instead of playing
    };

    explicit gcEntityAnimationConfig(cBase* owner) : cBase(owner) {}
    // cBase: the clip and the flags.
    void AssignCopy(const cBase* source) override;

    cHandleT<eAnimation> m_animation;
    unsigned int m_nFlags = 0;
};
