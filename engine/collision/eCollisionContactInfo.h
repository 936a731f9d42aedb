#pragma once
// The result of one shape-pair test: the axis that proved the shapes apart, or the contacts they make, each
// with a normal from the pair's first shape towards its second. The caller clears it before the test; the
// pair routines only set and append.

#include "math/mVec3.h"

class eCollisionContactInfo
{
public:
    static constexpr int kMaxContacts = 32;

    struct Contact
    {
        // Unit normal from the first shape towards the second.
        mVec3 normal;
        mVec3 pointA;
        mVec3 pointB;
        // Penetration along the normal, positive when the shapes overlap.
        float depth;
        unsigned short featureA;
        unsigned short featureB;
        // The parts of the two shapes that made the contact: the first's in the high byte.
        unsigned short subShapes;
    };

    // Valid when separated is set.
    mVec3 separatingAxis;
    bool separated = false;
    int contactCount = 0;
    Contact contacts[kMaxContacts];
};
