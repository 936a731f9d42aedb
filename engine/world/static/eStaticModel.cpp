/*
 * Loads, prepares, copies and releases a placed static model. Read restores the world frame and
 * the instance's colours; Reset then derives cull flags, radius and node stamps from the template
 * and its mesh. Reset must run again whenever the mesh's trees change, because CullLOD skips a
 * level whose stamp count differs from its node count. Colours are either owned or borrowed from
 * the model they were copied from, and m_bOwnsColors decides whether PlatformFree deletes them or
 * just forgets them.
 */
#include "engine/world/static/eStaticModel.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "math/mCollide.h"
#include "math/mRay.h"
#include "platform/os/OSCache.h"

SNOW_DEFINE_TYPE(eStaticModel, eStaticGeom, 29)

void (*eStaticModel::s_pClearBipedGround)(const eGeom*) = nullptr;
void (*eStaticModel::s_pRemoveGeomPairs)(const eGeom*) = nullptr;

namespace {

void FreeColors(eStaticModelColors* colors)
{
    if (colors == nullptr) {
        return;
    }
    // The entries are a separate graphics buffer, and the record holds the only pointer to it
    // here, so they are released before the record.
    eGraphicsData::Free(colors->m_pEntries);
    delete colors;
}

} // namespace

eStaticModel::eStaticModel(cBase* owner)
    : eStaticGeom(owner), m_pColors(nullptr), m_nExtraValue(0), m_bOwnsColors(false)
{
}

eStaticModel::~eStaticModel()
{
    PlatformFree();
    m_nodeStamps.RemoveAll();
}

bool eStaticModel::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 2 || !eStaticGeom::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The frame and extra value are read into locals, so a short block leaves the model's own
    // values as they were. A version 1 block has no extra value and keeps the current one.
    mOCS frame = m_localToWorld;
    bool ok = true;
    for (mVec3* row : {&frame.origin, &frame.right, &frame.forward, &frame.up}) {
        ok = ok && block.Read(row->x) && block.Read(row->y) && block.Read(row->z);
    }
    unsigned int extra = m_nExtraValue;
    if (ok && version >= 2) {
        ok = block.Read(extra);
    }
    // Reads that succeeded may still have run past this block into whatever follows it, so the
    // position is checked before anything is stored.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_localToWorld = frame;
    m_nExtraValue = extra;
    if (!PlatformRead(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

bool eStaticModel::PlatformRead(cFile& file, cMemPool* pool)
{
    return eGraphicsData::ReadPlatformBlock(file, pool, [&](cReadBlock& block, cMemPool* graphics) {
        eStaticModelColors* colors = new (graphics, "eStaticModel.cpp", __LINE__) eStaticModelColors;
        unsigned int count = 0;
        bool ok = colors != nullptr && block.Read(count);
        if (ok) {
            // The count comes from the file: its entries must lie inside the block.
            const unsigned int position = file.GetCurrentPos();
            // A position already past the end counts as no room, since the unsigned subtraction
            // would wrap.
            const unsigned long long room = position > block.GetEnd() ? 0 : block.GetEnd() - position;
            // Two bytes per RGB565 entry, computed in 64 bits: a count of 0x80000000 would
            // otherwise give 0 bytes and pass the check.
            const unsigned long long bytes = static_cast<unsigned long long>(count) * 2;
            ok = bytes <= room;
            if (ok && bytes > 0) {
                colors->m_pEntries =
                    eGraphicsData::Alloc(graphics, static_cast<unsigned int>(bytes), "eStaticModel.cpp", __LINE__);
                ok = colors->m_pEntries != nullptr &&
                     file.Read(colors->m_pEntries, static_cast<unsigned int>(bytes)) == bytes;
                if (ok) {
                    // The graphics processor reads main memory and not the CPU's data cache, so
                    // the freshly read entries must be written back before they are drawn. The
                    // NoSync form starts the write-back without waiting for it to finish.
                    DCStoreRangeNoSync(colors->m_pEntries, static_cast<std::uint32_t>(bytes));
                }
            }
            colors->m_nCount = count;
        }
        if (!ok) {
            FreeColors(colors);
            return false;
        }
        // The old colours are dropped only once the new ones are complete, so a failed read leaves
        // the model with what it had.
        PlatformFree();
        m_pColors = colors;
        m_bOwnsColors = true;
        return true;
    });
}

void eStaticModel::PlatformFree()
{
    if (m_bOwnsColors) {
        FreeColors(m_pColors);
    }
    // Clearing both fields makes a repeated call harmless, and PlatformRead, AssignCopy and the
    // destructor all rely on calling this in either ownership state.
    m_pColors = nullptr;
    m_bOwnsColors = false;
}

void eStaticModel::Reset(cMemPool*, bool)
{
    const eStaticModelTemplate* geomTemplate = GetStaticTemplate();
    const eMaterialSet* materials = geomTemplate != nullptr ? geomTemplate->GetMaterialSet() : nullptr;
    if (materials != nullptr) {
        unsigned int flags = 0;
        for (int i = 0; i < materials->m_materials.GetSize(); ++i) {
            const eGeomMtl* material = dcast<const eGeomMtl*>(materials->m_materials[i].Get());
            if (material == nullptr) {
                continue;
            }
            // The cull flags are the union of the pass masks of the materials and their direct
            // extra passes: masks 0x01 and 0x10 give 0x11. Without a material set the previous
            // flags stay.
            flags |= material->m_nPassMask;
            for (int p = 0; p < material->m_passMaterials.GetSize(); ++p) {
                if (const eGeomMtl* pass = dcast<const eGeomMtl*>(material->m_passMaterials[p].Get())) {
                    flags |= pass->m_nPassMask;
                }
            }
        }
        m_nCullFlags = static_cast<unsigned char>(flags);
    }
    const eStaticMesh* mesh = GetMesh();
    // With no mesh the radius becomes -1, which also differs from a real radius and so triggers
    // the update below when a mesh goes away.
    const float radius = mesh != nullptr ? mesh->m_fRadius : -1.0f;
    if (radius != m_fRadius) {
        m_fRadius = radius;
        SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    }
    // PlatformReset: nothing on this console.
    const int levels = mesh != nullptr ? mesh->GetLODCount() : 0;
    // If the stamps cannot be allocated, all levels are removed and CullLOD then finds none to
    // use, instead of indexing a short array.
    if (!m_nodeStamps.SetSize(levels, eStaticModelNodeCullIdLOD())) {
        m_nodeStamps.RemoveAll();
        return;
    }
    for (int i = 0; i < levels; ++i) {
        if (!m_nodeStamps[i].m_stamps.SetSize(mesh->m_lods[i].m_nodes.GetSize(), eStaticModelNodeCullId())) {
            // A failure here costs only this level: its empty stamp array no longer matches the
            // node count, so CullLOD passes over it while the other levels still draw.
            m_nodeStamps[i].m_stamps.RemoveAll();
        }
    }
}

void eStaticModel::AssignCopy(const cBase* source)
{
    const eStaticModel* other = dcast<const eStaticModel*>(source);
    // Copying from itself must stop here, or PlatformFree would delete the very colours about to
    // be shared.
    if (other == nullptr || other == this) {
        return;
    }
    eGeom::operator=(*other);
    // The source keeps freeing the colours; the copy only draws with them.
    PlatformFree();
    // The pointer is borrowed, so the source has to keep its colours for as long as this copy
    // draws with them.
    m_pColors = other->m_pColors;
    m_bOwnsColors = false;
    m_nodeStamps = other->m_nodeStamps;
    m_nExtraValue = other->m_nExtraValue;
}

eStaticModelTemplate* eStaticModel::GetStaticTemplate() const
{
    return dcast<eStaticModelTemplate*>(m_pTemplate);
}

eStaticMesh* eStaticModel::GetMesh() const
{
    const eStaticModelTemplate* geomTemplate = GetStaticTemplate();
    return geomTemplate != nullptr ? geomTemplate->GetMesh() : nullptr;
}

bool eStaticModel::IsLit() const
{
    const eStaticMesh* mesh = GetMesh();
    // Both are needed: the mesh must be marked as vertex lit and this instance must have a colour
    // record. Draw uses the answer to choose the colour array and the lighting flags.
    return mesh != nullptr && mesh->m_bVertexLit && m_pColors != nullptr;
}

cHandle eStaticModel::GetSurface(int index) const
{
    const eStaticModelTemplate* geomTemplate = GetStaticTemplate();
    const cObject* set = geomTemplate != nullptr ? geomTemplate->GetSurfaceSet() : nullptr;
    if (set == nullptr) {
        return cHandle();
    }
    const eSurfaceSet* surfaces = static_cast<const eSurfaceSet*>(set);
    if (index < 0 || index >= surfaces->m_surfaces.GetSize()) {
        return cHandle();
    }
    return surfaces->m_surfaces[index];
}

void eStaticModel::OnRemovedFromWorld()
{
    // Each hook may be null, in which case that part of the physics cleanup is skipped.
    if (s_pClearBipedGround != nullptr) {
        s_pClearBipedGround(this);
    }
    if (s_pRemoveGeomPairs != nullptr) {
        s_pRemoveGeomPairs(this);
    }
}
