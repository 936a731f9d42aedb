#pragma once
// What a cull query found near its volume, for the caller to test exactly afterwards: up to 500 pieces of static
// geometry (triangle lists of static meshes, heightmap tiles) and up to 500 pieces of dynamic models (whole
// convex colliders, triangle lists of mesh colliders), one record each.

#include "engine/collision/queries/eCollisionInfo.h"

class eCollisionCullBins
{
public:
    enum eBin
    {
        kStatic = 0,
        kDynamic = 1,
        kBinCount = 2,
    };
    static constexpr int kBinSize = 500;

    // Both bins empty; the records stay as they are until filled.
    eCollisionCullBins() { Clear(); }

    void Clear()
    {
        m_nCounts[kStatic] = 0;
        m_nCounts[kDynamic] = 0;
    }
    // Files a record in the static or the dynamic bin; false, dropping it, when that bin is full.
    bool Add(const eCollisionInfo& info, bool isStatic);

    int GetCount(eBin bin) const { return m_nCounts[bin]; }
    // Record i of a bin; i is below the bin's count.
    const eCollisionInfo& GetRecord(eBin bin, int i) const { return m_records[bin * kBinSize + i]; }

    // Fields, in order: the static bin's records, then the dynamic bin's, then the two counts. The records sit in a
    // union so that making the bins (once per broadphase refile, cast and biped step) does not clear 1,000 of
    // them; a record is assigned before it is read.
    union {
        eCollisionInfo m_records[kBinCount * kBinSize];
    };
    int m_nCounts[kBinCount];
};
