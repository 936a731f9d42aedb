#pragma once
// Capsule: the points within radius of the core segment a-b. The ray and sphere tests take it as an argument.

#include "math/mVec3.h"

class mCapsule
{
public:
    mVec3 a;
    mVec3 b;
    float radius;

    // Leaves the contents uninitialised.
    mCapsule() = default;
    mCapsule(const mVec3& a_, const mVec3& b_, float radius_) : a(a_), b(b_), radius(radius_) {}
};
