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

    static constexpr int kNumRegions = 2;

    // cBase: a block of version 2: the identifier, a count and that many region GUIDs, of which
    // the first two are kept. Another version or a short block leaves the file at the block's end;
    // false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: both regions and the identifier.
    void AssignCopy(const cBase* source) override;

    const cGUIDT<gcRegion>& GetRegion(int i) const { return i == 0 ? m_firstRegion : m_secondRegion; }

    cGUIDT<gcRegion> m_firstRegion;
    cGUIDT<gcRegion> m_secondRegion;
    unsigned int m_nId;
};

class gcRegionSetGroup : public cNamed
{
    SNOW_TYPE(gcRegionSetGroup)
public:
    explicit gcRegionSetGroup(cBase* owner) : cNamed(owner), m_regionSets(this) {}

    // Removes the sets.
    ~gcRegionSetGroup() override;

    // cBase: a block of version 1: the name part, then the sets as an owned-object array. Another
    // version, a name part that fails or a damaged set count leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // Reads the sets as an owned-object array (what older maps hold in place of groups). A refused
    // set is left out, its slot empty; only a damaged count fails.
    bool ReadSets(cReadBlock& block) { return m_regionSets.ReadEach(block, true); }
    // cBase: the name, then the sets as new objects owned by this group.
    void AssignCopy(const cBase* source) override;

    // The index of the first set with id; -1 when none.
    int FindRegionSet(unsigned int id) const;
    // Appends the sets' region GUIDs to list (count entries used, max places), each GUID once,
    // skipping empty ones; stops when the list is full.
    void FillRegionList(cGUIDT<gcRegion>* list, int& count, int max) const;
    // Has the current map forget the saved states of the regions of the set at index, or of
    // every set when index is negative.
    void ClearRegionSetState(int index) const;

    cBaseArrayT<gcRegionSet*> m_regionSets;
};
