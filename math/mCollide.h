#pragma once
// The move of a sphere sweep and the contact it reports, shared by the sweep and push-out tests of mSphere.

#include "math/mSphere.h"
#include "math/mVec3.h"

// A straight move of a sphere's centre.
class mCollideInfo
{
public:
    // Where the centre starts: the moving sphere's centre.
    mVec3 start;
    // Where the centre would end without contact.
    mVec3 end;
    // Unit direction from start to end.
    mVec3 dir;
    // Distance from start to end.
    float length;

    // Sets start and end and derives dir and length from them (a zero move gets a zero direction).
    void Set(const mVec3& start_, const mVec3& end_);
};

// A contact found by a sweep or a push-out test.
class mCollideHit
{
public:
    // The moving sphere at the moment of contact. Embedded results keep the radius in the fourth word.
    mSphere sphere;
    // The contact point.
    mVec3 point;
    // Unit push-out direction, from the contact towards the sphere's centre.
    mVec3 normal;
    // Sweeps: how far the centre travels before contact (0 for a contact at the start). Push-outs: the
    // penetration depth.
    float distance;
    // Set when the contact exists at the start of the move.
    bool embedded;
};
