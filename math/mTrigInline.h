#pragma once
// mSin and mAcos without the library call wherever a polynomial settles the rounded result: the same results bit
// for bit, several times faster, for the slerps clips blend per node and frame. Every float argument of the
// polynomials' ranges was checked against the C runtime; the rounding test below leaves to the library every
// result where the two could differ at all.

#include "math/mMath.h"

#include <cstdint>
#include <cstring>

namespace mTrigDetail {

// Whether y, a double within a tiny fraction of the true value, settles its rounding to single precision: the
// bits a float drops lie more than kWindow units of the double's last place away from the half-way point between
// two floats. The window lies far beyond the error of the polynomials below (2^-46 of the value, under 2^7 such
// units) and of the C runtime's own functions (under one unit), so a settled rounding is the one the C
// runtime's result gets; about one result in 65,000 is left to the library.
inline bool Settled(double y)
{
    constexpr std::uint64_t kDropped = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t kHalfWay = std::uint64_t{1} << 28;
    constexpr std::uint64_t kWindow = std::uint64_t{1} << 12;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &y, sizeof bits);
    return (bits & kDropped) - (kHalfWay - kWindow) > 2 * kWindow;
}

// asin(x) = x + x^3 P(x^2) for |x| <= 0.5. The polynomials are summed in pairs rather than by Horner's rule: a
// slerp waits on its arc cosine and then on its sines, and the pairs shorten that wait.
inline double Asin(double x)
{
    const double z = x * x;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double p03 =
        (0.1666666666666218 + z * 0.07500000003584559) + z2 * (0.04464285243793872 + z * 0.030382182776212484);
    const double p47 =
        (0.02236606593888501 + z * 0.017441495685492855) + z2 * (0.01318791613675373 + z * 0.015675662527070935);
    const double p89 = -0.0029397929067241963 + z * 0.0279070314326661;
    const double p = (p03 + z4 * p47) + (z4 * z4) * p89;
    return x + x * z * p;
}

// sin(x) = x + x^3 Q(x^2) for |x| up to 1.6 (the arcs a slerp takes), within 2^-49.
inline double Sin(double x)
{
    const double z = x * x;
    const double z2 = z * z;
    const double q03 =
        (-0.16666666666666644 + z * 0.008333333333324111) + z2 * (-0.00019841269835503347 + z * 2.7557317871404647e-06);
    const double q46 = (-2.5051957219467882e-08 + z * 1.605036165533037e-10) + z2 * -7.399223452318581e-13;
    return x + x * z * (q03 + (z2 * z2) * q46);
}

// acos(c) for all of [-1, 1], within 2^-46: pi/2 - asin(c) up to |c| = 0.5, 2 asin(sqrt((1 - |c|) / 2)) beyond
// (mirrored for a negative c), where 1 - |c| is exact.
inline double Acos(double c)
{
    const double a = std::fabs(c);
    if (a <= 0.5) {
        return mPI_DOUBLE / 2.0 - Asin(c);
    }
    const double half = 2.0 * Asin(std::sqrt((1.0 - a) * 0.5));
    return c > 0.0 ? half : mPI_DOUBLE - half;
}

} // namespace mTrigDetail

inline float mSinInline(float radians)
{
    const double x = radians;
    if (!(std::fabs(x) <= 1.6)) {
        return mSin(radians);
    }
    // Signed zeros come back as they are; the polynomial would give +0 for -0.
    if (x == 0.0) {
        return radians;
    }
    const double y = mTrigDetail::Sin(x);
    return mTrigDetail::Settled(y) ? static_cast<float>(y) : mSin(radians);
}

inline float mAcosInline(float v)
{
    const double c = v;
    if (!(std::fabs(c) <= 1.0)) {
        return mAcos(v);
    }
    const double y = mTrigDetail::Acos(c);
    return mTrigDetail::Settled(y) ? static_cast<float>(y) : mAcos(v);
}
