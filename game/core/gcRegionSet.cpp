/*
 * Loads, copies and searches pairs of regions and the named lists that own them. A set parses its
 * versioned block into locals before it changes its fields, so a refused version or GUID leaves it
 * as it was. The group's lookups walk its sets in array order and pass over null slots. Saved
 * region states belong to the current map, so clearing them does nothing without one.
 */
#include "game/core/gcRegionSet.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"

GC_DEFINE_GAME_TYPE(gcRegionSet, 254)
GC_DEFINE_GAME_TYPE(gcRegionSetGroup, 275)

gcRegionSet::gcRegionSet(cBase* owner) : cBase(owner), m_nId(cIRand() | 1u) {}

bool gcRegionSet::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    unsigned int id = 0;
    int count = 0;
    if (!file.Read(id) || !file.Read(count)) {
        block.Skip();
        return false;
    }
    // A set holds two regions; GUIDs past them are passed over.
    cGUIDT<gcRegion> regions[kNumRegions];
    // The second bound keeps the index inside the array: a count of 5 reads two GUIDs, a count of
    // 1 leaves the second region empty, and zero or less reads none.
    for (int i = 0; i < count && i < kNumRegions; ++i) {
        if (!regions[i].Read(block)) {
            block.Skip();
            return false;
        }
    }
    if (count > kNumRegions || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
    }
    m_nId = id;
    m_firstRegion = regions[0];
    m_secondRegion = regions[1];
    return block.Finish();
}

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

gcRegionSetGroup::~gcRegionSetGroup()
{
    m_regionSets.RemoveAll();
}

bool gcRegionSetGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cNamed::Read(file, pool) || !ReadSets(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

int gcRegionSetGroup::FindRegionSet(unsigned int id) const
{
    const int n = m_regionSets.GetSize();
    for (int i = 0; i < n; ++i) {
        if (m_regionSets[i] != nullptr && m_regionSets[i]->m_nId == id) {
            return i;
        }
    }
    return -1;
}

void gcRegionSetGroup::FillRegionList(cGUIDT<gcRegion>* list, int& count, int max) const
{
    // The test for a full list below is an equality made after the append, so a list that starts
    // full would be written past its end without this.
    if (count >= max) {
        return;
    }
    const int n = m_regionSets.GetSize();
    for (int i = 0; i < n; ++i) {
        const gcRegionSet* set = m_regionSets[i];
        if (set == nullptr) {
            continue;
        }
        for (int r = 0; r < gcRegionSet::kNumRegions; ++r) {
            const cGUIDT<gcRegion>& guid = set->GetRegion(r);
            if (guid.IsNull()) {
                continue;
            }
            bool listed = false;
            // Entries the caller already had count too, so several groups can fill one list: sets
            // (A, B) and (B, C) added to a list holding A give A, B, C.
            for (int k = 0; k < count && !listed; ++k) {
                listed = list[k] == guid;
            }
            if (!listed) {
                list[count++] = guid;
            }
            if (count == max) {
                return;
            }
        }
    }
}

void gcRegionSetGroup::ClearRegionSetState(int index) const
{
    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return;
    }
    const int n = m_regionSets.GetSize();
    // A negative index visits every set; index 2 starts at 2 and stops after it, and an index past
    // the end visits none.
    for (int i = index < 0 ? 0 : index; i < n && (index < 0 || i == index); ++i) {
        if (const gcRegionSet* set = m_regionSets[i]) {
            map->ClearRegionState(set->m_firstRegion);
            map->ClearRegionState(set->m_secondRegion);
        }
    }
}
