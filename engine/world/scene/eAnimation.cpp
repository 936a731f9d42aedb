/*
 * Registers the animation type, sets the shared blend times and rates, and copies only the object
 * part.
 */
#include "engine/world/scene/eAnimation.h"

SNOW_DEFINE_TYPE(eAnimation, cObject, 46, "Animations", "anm", 0x01)

// Constant-initialised, so they hold before any start-up code runs.
int s_ticksPerFrame = cTimeValue::TICKS_PER_SECOND / 30;
// Four frames at 30 per second: with 20 ticks a frame, 80 ticks.
cTimeValue eAnimation::easeInTime = 4 * (cTimeValue::TICKS_PER_SECOND / 30);
cTimeValue eAnimation::easeOutTime = 4 * (cTimeValue::TICKS_PER_SECOND / 30);
// Spread over five frames, not four: 1 / (5 * 20) = 0.01 per tick.
float eAnimation::s_fEaseInRate = 1.0f / (5 * (cTimeValue::TICKS_PER_SECOND / 30));
float eAnimation::s_fEaseOutRate = 1.0f / (5 * (cTimeValue::TICKS_PER_SECOND / 30));

void eAnimation::AssignCopy(const cBase* source)
{
    if (const eAnimation* other = dcast<const eAnimation*>(source)) {
        cObject::operator=(*other);
    }
}
