/*
 * Turns a time into a wave value by reducing it to a fraction of a cycle, shaping that fraction,
 * then scaling by amplitude and offsetting by base.
 */
#include "math/mWaveGen.h"

#include "math/mMath.h"

#include <cmath>

float mWaveGen::Calculate(float time) const
{
    if (type == kConstant) {
        return base;
    }
    if (type == kConstantPeak) {
        return base + amplitude;
    }
    // The phase is in time units: frequency 2, phase 0.25 and time 1 give p = 2.5.
    const float p = frequency * (time + phase);
    // Before zero the fraction is negative and the shapes take it as it is.
    const float f = p - std::trunc(p);
    float s = 0.0f;
    switch (type) {
    case kSine:
        s = mSin(360.0f * f * mDEG_TO_RAD);
        break;
    case kTriangle:
        s = f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f;
        break;
    case kSquare:
        s = f < 0.5f ? 1.0f : -1.0f;
        break;
    case kRampUp:
    case kRampUpAlt:
        s = f;
        break;
    case kRampDown:
        s = 1.0f - f;
        break;
    default:
        break;
    }
    return base + amplitude * s;
}
