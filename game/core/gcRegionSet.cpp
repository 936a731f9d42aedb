#include "game/core/gcRegionSet.h"

#include "core/system/cRand.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcRegionSet, 254)
GC_DEFINE_GAME_TYPE(gcRegionSetGroup, 275)

gcRegionSet::gcRegionSet(cBase* owner) : cBase(owner), m_nId(cIRand() | 1u) {}

void gcRegionSet::AssignCopy(const cBase* source)
{
    const gcRegionSet& other = *static_cast<const gcRegionSet*>(source);
    m_firstRegion = other.m_firstRegion;
    m_secondRegion = other.m_secondRegion;
    m_nId = other.m_nId;
}

void gcRegionSetGroup::AssignCopy(const cBase* source)
{
    const gcRegionSetGroup& other = *static_cast<const gcRegionSetGroup*>(source);
    cNamed::operator=(other);
    m_regionSets = other.m_regionSets;
}
