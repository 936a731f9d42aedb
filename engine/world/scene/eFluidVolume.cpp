/*
 * Holds and loads a fluid: an owned region plus the density scale and extra drag. Read handles the
 * typed block and ReadOld the nested one in older room data; both store the two numbers only after
 * everything has been read, though the region may already have been replaced by then.
 */
#include "engine/world/scene/eFluidVolume.h"

#include "core/files/cReadBlock.h"
#include "engine/world/geometry/eBspTree.h"

SNOW_DEFINE_TYPE(eFluidVolume, cBase, 603)

eFluidVolume::eFluidVolume(cBase* owner) : cBase(owner), m_pRegion(nullptr), m_fDensityScale(1.0f), m_fExtraDrag(0.0f)
{
}

eFluidVolume::~eFluidVolume()
{
    delete m_pRegion;
}

bool eFluidVolume::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    float density = 0.0f;
    float drag = 0.0f;
    if (!block.ReadBase(pool, this, m_pRegion) || !block.Read(density) || !block.Read(drag)) {
        block.Skip();
        return false;
    }
    m_fDensityScale = density;
    m_fExtraDrag = drag;
    return block.Finish();
}

bool eFluidVolume::ReadOld(cReadBlock& outer)
{
    cReadBlock block(outer.GetFile(), 3);
    const unsigned int version = block.GetVersion();
    if (version == cReadBlock::kBadVersion) {
        block.Skip();
        return false;
    }
    // No pool is passed in, so a new region goes to the pool this volume lies in, or to the heap.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    bool ok = true;
    if (version >= 3) {
        ok = block.ReadBase(pool, this, m_pRegion);
    } else {
        delete m_pRegion;
        eBspTree* hull = pool != nullptr ? new (pool) eBspTree(this) : new eBspTree(this);
        // Owned before it is read, so a hull whose read fails is still destroyed with the volume.
        m_pRegion = hull;
        ok = hull != nullptr && hull->ReadOld(block);
    }
    float density = 0.0f;
    float drag = 0.0f;
    ok = ok && block.Read(density) && block.Read(drag);
    unsigned int unused = 0;
    // Version 1 has one more word, read to reach the block's end.
    if (ok && version == 1) {
        ok = block.Read(unused);
    }
    if (!ok) {
        block.Skip();
        return false;
    }
    m_fDensityScale = density;
    m_fExtraDrag = drag;
    return block.Finish();
}

void eFluidVolume::AssignCopy(const cBase* source)
{
    if (const eFluidVolume* other = dcast<const eFluidVolume*>(source)) {
        m_fDensityScale = other->m_fDensityScale;
        m_fExtraDrag = other->m_fExtraDrag;
    }
}
