/*
 * Assigns one contact list to another through plain member copies; self-assignment changes
 * nothing.
 */
#include "engine/physics/bodies/eSavedContactList.h"

eSavedContactList& eSavedContactList::operator=(const eSavedContactList& other)
{
    m_nCount = other.m_nCount;
    for (int i = 0; i < kMaxContacts; ++i) {
        m_contacts[i] = other.m_contacts[i];
    }
    return *this;
}
