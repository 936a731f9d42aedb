#pragma once
// Single-precision helpers shared by the operator values (trigonometry and square roots are mMath's).
// Library functions run in double from the single value and are rounded back, as script arithmetic
// has always been computed.

#include <cmath>

namespace gcOperatorMath {

inline float Truth(bool value)
{
    return value ? 1.0f : 0.0f;
}

inline float Floor(float x)
{
    return static_cast<float>(std::floor(static_cast<double>(x)));
}

inline float Ceil(float x)
{
    return static_cast<float>(std::ceil(static_cast<double>(x)));
}

inline float Pow(float a, float b)
{
    return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

inline float Fmod(float a, float b)
{
    return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}

// The signed angle from a to b in degrees, brought into range by one turn at most.
inline float AngleFromTo(float a, float b)
{
    const float d = b - a;
    if (std::fabs(d) <= 180.0f) {
        return d;
    }
    return d >= 0.0f ? d - 360.0f : d + 360.0f;
}

// One turn towards [-180, 180]; angles beyond 540 degrees stay outside.
inline float WrapOnce(float x)
{
    if (x > 180.0f) {
        return x - 360.0f;
    }
    if (x < -180.0f) {
        return x + 360.0f;
    }
    return x;
}

// x clamped to [0, 1]; NaN passes through.
inline float Unit(float x)
{
    if (x <= 0.0f) {
        return 0.0f;
    }
    if (x >= 1.0f) {
        return 1.0f;
    }
    return x;
}

} // namespace gcOperatorMath
