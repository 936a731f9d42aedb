/*
 * Holds the drawing options and the two material lists of geometry materials, and carries them
 * through copying, reading and reference visits. Reading goes from the base material to the option
 * bytes and then the lists, and a failure on the way skips the rest of the block. Two static
 * helpers serve drawing code: one looks up an override by index, the other forwards per-draw
 * values to the family a material belongs to.
 */
#include "engine/render/material/eGeomMtl.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/text/eHandleVisit.h"

SNOW_DEFINE_ABSTRACT_TYPE(eGeomMtl, eMaterial, 18)

eGeomMtl::eGeomMtl(cBase* owner) : eMaterial(owner), m_nFlags(0), m_nPassMask(1), m_nCullMode(0), m_nLayer(2) {}

eGeomMtl::~eGeomMtl()
{
    m_passMaterials.RemoveAll();
    m_overrideMaterials.RemoveAll();
}

eGeomMtl& eGeomMtl::operator=(const eGeomMtl& other)
{
    eMaterial::operator=(other);
    m_nFlags = other.m_nFlags;
    m_nPassMask = other.m_nPassMask;
    m_nCullMode = other.m_nCullMode;
    m_nLayer = other.m_nLayer;
    // The array's assignment keeps the storage for an equal count and reallocates from this material's
    // pool otherwise.
    m_overrideMaterials = other.m_overrideMaterials;
    m_passMaterials = other.m_passMaterials;
    return *this;
}

bool eGeomMtl::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 7);
    const unsigned int version = block.GetVersion();
    if ((version != 6 && version != 7) || !eMaterial::Read(file, pool)) {
        block.Skip();
        return false;
    }
    signed char layer = 0;
    unsigned char flags = 0;
    unsigned char passMask = 0;
    // A version 6 block has no culling byte, so the field's present value is carried through and
    // written back below.
    unsigned char cullMode = m_nCullMode;
    // Reading into locals means that a failure within the option bytes leaves all four fields as
    // they were. The lists below are read in place, after the options have been stored.
    if (!block.Read(layer) || !block.Read(flags) || !block.Read(passMask) || (version == 7 && !block.Read(cullMode))) {
        block.Skip();
        return false;
    }
    m_nLayer = layer;
    m_nFlags = flags;
    m_nPassMask = passMask;
    m_nCullMode = cullMode;
    if (!m_overrideMaterials.Read(block) || !m_passMaterials.Read(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eGeomMtl::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    eMaterial::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandles(m_overrideMaterials, flags, this, visit, context, mode);
    eVisitHandles(m_passMaterials, flags, this, visit, context, mode);
}

eMaterial* eGeomMtl::GetOverrideMaterial(const cType*, int index, const eGeomMtl* material,
                                         const eGeomMtl* explicitOverride)
{
    // With 3 overrides, index 2 gives the last one and index 3 gives null.
    if (explicitOverride != nullptr || material == nullptr || index < 0 ||
        index >= material->m_overrideMaterials.GetSize()) {
        return nullptr;
    }
    return material->m_overrideMaterials[index].Get();
}

bool eGeomMtl::ApplyWorldDynamic(const eMaterial* material, const eCamera& camera, const mOCS& frame, float scale,
                                 float opacity)
{
    // ApplyDynamic is not part of eGeomMtl, so each family is found by its type; another
    // world-space family would need its own branch here.
    if (const eGeomTrailMtl* trail = dcast<const eGeomTrailMtl*>(material)) {
        trail->ApplyDynamic(camera, frame, scale, opacity);
        return true;
    }
    if (const eParticleSystemMtl* particles = dcast<const eParticleSystemMtl*>(material)) {
        particles->ApplyDynamic(camera, frame, scale, opacity);
        return true;
    }
    if (const eProjectedDynamicMtl* projected = dcast<const eProjectedDynamicMtl*>(material)) {
        projected->ApplyDynamic(camera, frame, scale, opacity);
        return true;
    }
    return false;
}
