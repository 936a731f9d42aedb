#pragma once
// A value ramp of the mixer: volumes fade in and out, pauses and resumes ramp, over tick times.

#include "core/system/cTimeValue.h"

// Moves its current value towards a target at a fixed speed: a rise covers 0 to target in `time`
// ticks, a fall covers 1 to target in |time| ticks, whatever the starting value.
class eAudioFader
{
public:
    // Inactive, at 1.0.
    constexpr eAudioFader() = default;

    // Fades to value over time ticks; a time of 0 jumps there at once (finishing on the next step).
    void Set(float value, cTimeValue time);
    // Advances the ramp by dt; true when it finished in this step.
    bool Update(cTimeValue dt);

    bool m_bActive = false;
    float m_fCurrent = 1.0f;
    float m_fTarget = 1.0f;
    // Ramp duration; its sign gives the direction (positive rising, negative falling).
    cTimeValue m_time = 0;
};
