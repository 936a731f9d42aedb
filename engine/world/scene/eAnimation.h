#pragma once
// Animation clips. For now only the class's record and an empty object, so that factories can hold
// a group of them; the clip's key frames, reader and sampling grow with the model layer.

#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"

class eAnimation : public cObject
{
    SNOW_TYPE(eAnimation)
public:
    explicit eAnimation(cBase* owner) : cObject(owner) {}
    // cBase: the cObject part.
    void AssignCopy(const cBase* source) override;

    // Blend times in ticks and blend rates per tick (engine start-up values: 80, 80, 0.01, 0.01).
    static cTimeValue easeInTime;
    static cTimeValue easeOutTime;
    static float s_fEaseInRate;
    static float s_fEaseOutRate;
};

// Ticks of one animation frame at 30 frames per second.
extern int s_ticksPerFrame;
