#pragma once
// Capsule: the points within radius of the core segment a-b. The ray and sphere tests take it as an argument; the
// mass properties are those of an upright capsule whose core runs halfLength either side of its centre along z.

#include "math/mVec3.h"

class mBox;

class mCapsule
{
public:
    mVec3 a;
    mVec3 b;
    float radius;

    // Leaves the contents uninitialised.
    mCapsule() = default;
    mCapsule(const mVec3& a_, const mVec3& b_, float radius_) : a(a_), b(b_), radius(radius_) {}

    // The axis-aligned box that holds the capsule: the core's box grown by the radius.
    void GetAABB(mBox* box) const;

    // The cylinder round the core and one whole sphere for the two caps.
    static float Volume(float radius, float halfLength);
    // The diagonal of the inertia tensor about the centre for a mass: the caps count as one solid sphere at the
    // centre, and the cylinder and the sphere share the mass by their volumes. A capsule of no volume has no
    // share to give: zero.
    static void GetInertia(float radius, float halfLength, float mass, mVec3* out);
};
