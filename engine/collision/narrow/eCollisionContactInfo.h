#pragma once
// The result of one shape-pair test: either a separating axis or up to 32 contacts.

#include "math/mVec3.h"

class eCollisionContactInfo
{
public:
    static constexpr int kMaxContacts = 32;

    // One contact of the pair.
    class eContactEntry
    {
    public:
        // Unit normal from the pair's first shape towards its second.
        mVec3 normal;
        mVec3 pointA;
        mVec3 pointB;
        // Penetration along normal; positive when the shapes overlap.
        float depth;
        unsigned short featureA;
        unsigned short featureB;
        // Part numbers of the two shapes (first in the high byte), 0 from the contact routines.
        unsigned short subShapes;
    };

    // Unit axis on which the shapes were found apart; valid while separated is set.
    mVec3 separatingAxis;
    // Set by a test that proved the shapes apart; the narrow phase never clears it.
    bool separated = false;
    // Entries of contacts in use; the narrow phase only adds to it.
    int contactCount = 0;
    eContactEntry contacts[kMaxContacts];

    // Copies the entry in while there is room; entries past the last are dropped.
    void Append(const eContactEntry& entry)
    {
        if (contactCount < kMaxContacts) {
            contacts[contactCount++] = entry;
        }
    }

    // Turns the normal of every held contact round: the pair's shapes taken in the other order.
    void NegateNormals()
    {
        for (int i = 0; i < contactCount && i < kMaxContacts; ++i) {
            mVec3& n = contacts[i].normal;
            n.Set(-n.x, -n.y, -n.z);
        }
    }

    // Ready for the next pair test: not separated, no contacts.
    void Clear()
    {
        separated = false;
        contactCount = 0;
    }
};
