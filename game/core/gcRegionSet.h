#pragma once
// Region sets name the regions that are loaded together; region-set groups are the named lists of
// them that the map holds.

#include "core/containers/cBaseArray.h"
#include "core/objects/cGUID.h"
#include "core/objects/cNamed.h"

class gcRegion;

class gcRegionSet : public cBase
{
    SNOW_TYPE(gcRegionSet)
public:
    // Both regions zero; a random odd identifier, which reading the set from data replaces.
    explicit gcRegionSet(cBase* owner);

    // cBase: both regions and the identifier.
    void AssignCopy(const cBase* source) override;

    cGUIDT<gcRegion> m_firstRegion;
    cGUIDT<gcRegion> m_secondRegion;
    unsigned int m_nId;
};

class gcRegionSetGroup : public cNamed
{
    SNOW_TYPE(gcRegionSetGroup)
public:
    explicit gcRegionSetGroup(cBase* owner) : cNamed(owner), m_regionSets(this) {}

    // cBase: the name, then the sets as new objects owned by this group.
    void AssignCopy(const cBase* source) override;

    cBaseArrayT<gcRegionSet*> m_regionSets;
};
