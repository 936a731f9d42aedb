#include "game/script/definitions/gcStringSet.h"

SNOW_DEFINE_TYPE(gcStringSet, gcNamedSet, 493)

void gcStringSet::AssignCopy(const cBase* source)
{
    const gcStringSet& other = *static_cast<const gcStringSet*>(source);
    hEnumeration = other.hEnumeration;
    values = other.values;
}
