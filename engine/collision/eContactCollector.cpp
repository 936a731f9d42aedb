#include "engine/collision/eContactCollector.h"

void eContactCollector::AddContactPoint(eContactType type, const eContact& contact, bool)
{
    const int list = static_cast<int>(type);
    if (list < 0 || list >= kNumTypes || counts[list] < 0 || counts[list] >= kMaxContacts) {
        return;
    }
    contacts[list][counts[list]++] = contact;
}
