#pragma once
// The contacts a character touched during its last update, kept for the game layer's surface events: at most
// eight, one per distinct pair of object and surface.

#include "math/mVec3.h"

class cBase;
class eSurface;

class eSavedContactList
{
public:
    static constexpr int kMaxContacts = 8;

    struct eSavedContact
    {
        mVec3 point;
        mVec3 normal;
        const cBase* object;
        const eSurface* surface;
    };

    eSavedContactList() : m_nCount(0), m_contacts{} {}
    eSavedContactList(const eSavedContactList& other) = default;
    // Copies the count and all eight records, whatever the count.
    eSavedContactList& operator=(const eSavedContactList& other);

    // Fields, in order.
    int m_nCount;
    eSavedContact m_contacts[kMaxContacts];
};
