#pragma once
// Scalar helpers of the math library: angle conversion, the C runtime's trigonometry rounded to single
// precision, clamping, rounding, tolerance tests, heading wrap and quadratic roots.

#include "core/system/cSaturate.h"

#include <cmath>

// Pi in single precision, and in double for tables built once.
constexpr float mPI = 3.14159274f;
constexpr double mPI_DOUBLE = 3.14159265358979323846;

// Degrees to radians and back; every angle that crosses an interface is in degrees.
constexpr float mDEG_TO_RAD = 0.017453292f;
constexpr float mRAD_TO_DEG = 57.29578f;

// The trigonometric functions are evaluated in double precision and rounded to single, as the C runtime does
// when handed a float.
inline float mSin(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}
inline float mCos(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}
inline float mAsin(float v)
{
    return static_cast<float>(std::asin(static_cast<double>(v)));
}
inline float mAcos(float v)
{
    return static_cast<float>(std::acos(static_cast<double>(v)));
}
inline float mAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float mSqrt(float v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

// v limited to [lo, hi]; the lower bound is tested first, and NaN comes back unchanged.
template <typename T> inline T mClamp(T v, T lo, T hi)
{
    if (v <= lo) {
        return lo;
    }
    if (v >= hi) {
        return hi;
    }
    return v;
}

// Nearest integer, halves away from zero; out-of-range values saturate.
inline int mRound(float x)
{
    return x >= 0.0f ? cSaturateCast<int>(x + 0.5f) : cSaturateCast<int>(x - 0.5f);
}

// True when |v| <= tolerance (inclusive).
inline bool mApproxZero(float v, float tolerance)
{
    return std::fabs(v) <= tolerance;
}

// Brings a heading into [-180, 180] with one correction; inputs are expected within (-540, 540).
inline float mAdjustHeading(float heading)
{
    if (heading > 180.0f) {
        return heading - 360.0f;
    }
    if (heading < -180.0f) {
        return heading + 360.0f;
    }
    return heading;
}

// Both roots of a*x^2 + b*x + c = 0 (unsorted; a near-zero a solves the linear equation). False, with both
// roots 0, when there is no real solution.
bool mSolveQuadratic(float a, float b, float c, float* r0, float* r1);

// The smallest non-negative root of a*x^2 + b*x + c = 0; false, with r = 0, when there is none.
bool mSolveQuadratic(float a, float b, float c, float* r);
