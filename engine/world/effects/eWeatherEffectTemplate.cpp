/*
 * Loads, copies and walks the settings that weather effects look up while they run. Read gathers a
 * whole block into a temporary template and stores it only when every value arrived, so a bad
 * block never leaves a mix of old and new settings. Read and AssignCopy each name every setting,
 * so a new one has to be added to both. GetInstanceType ties these settings to the effect class
 * that uses them.
 */
#include "engine/world/effects/eWeatherEffectTemplate.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "engine/world/effects/eWeatherEffect.h"

SNOW_DEFINE_TYPE(eWeatherEffectTemplate, eGeomTemplate, 401)

eWeatherEffectTemplate::eWeatherEffectTemplate(cBase* owner) : eGeomTemplate(owner) {}

bool eWeatherEffectTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    if (!block.CheckVersion<eGeomTemplate>(this, pool, 4)) {
        return false;
    }
    // A temporary without an owner takes the values first; the members are touched only after the
    // whole block has proved readable.
    eWeatherEffectTemplate read(nullptr);
    read.m_material.Read(block, pool);
    // This chain is the file's order, in which the far fade comes before the near fade. The first
    // failed read stops it and leaves the later values at their defaults in the temporary.
    const bool ok = block.Read(read.m_nParticleCount) && block.Read(read.m_fRange) && block.Read(read.m_fFallHeading) &&
                    block.Read(read.m_fFallPitch) && block.Read(read.m_fFallSpeed) &&
                    block.Read(read.m_fNearDistance) && block.Read(read.m_fFarFade) && block.Read(read.m_fNearFade) &&
                    block.Read(read.m_fParticleSize) && block.Read(read.m_fWindResponse) &&
                    block.Read(read.m_fWindVariation) && block.Read(read.m_bStreaks) && block.Read(read.m_fStretch) &&
                    block.Read(read.m_fStretchStart) && block.Read(read.m_fStretchFull) &&
                    block.Read(read.m_fStretchMax);
    // A block cut short would take the rest from the records after it.
    if (!ok || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_material = read.m_material;
    m_nParticleCount = read.m_nParticleCount;
    m_fRange = read.m_fRange;
    m_fFallHeading = read.m_fFallHeading;
    m_fFallPitch = read.m_fFallPitch;
    m_fFallSpeed = read.m_fFallSpeed;
    m_fNearDistance = read.m_fNearDistance;
    m_fFarFade = read.m_fFarFade;
    m_fNearFade = read.m_fNearFade;
    m_fParticleSize = read.m_fParticleSize;
    m_fWindResponse = read.m_fWindResponse;
    m_fWindVariation = read.m_fWindVariation;
    m_bStreaks = read.m_bStreaks;
    m_fStretch = read.m_fStretch;
    m_fStretchStart = read.m_fStretchStart;
    m_fStretchFull = read.m_fStretchFull;
    m_fStretchMax = read.m_fStretchMax;
    return block.Finish();
}

// A material already visited under these flags is only reported to the visitor, with this template
// as the referrer. One not yet visited carries on the walk itself, so a shared material is not
// walked again for each template that names it.
void eWeatherEffectTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                             unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eMaterial* material = m_material.Get();
    if (material == nullptr) {
        return;
    }
    if (material->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(this, material, context);
        }
    } else {
        material->VisitReferences(flags, this, visit, context, mode);
    }
}

// A source of another type, or the template itself, changes nothing.
void eWeatherEffectTemplate::AssignCopy(const cBase* source)
{
    const eWeatherEffectTemplate* other = dcast<const eWeatherEffectTemplate*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_material = other->m_material;
    m_nParticleCount = other->m_nParticleCount;
    m_fRange = other->m_fRange;
    m_fFallHeading = other->m_fFallHeading;
    m_fFallPitch = other->m_fFallPitch;
    m_fFallSpeed = other->m_fFallSpeed;
    m_fNearDistance = other->m_fNearDistance;
    m_fFarFade = other->m_fFarFade;
    m_fNearFade = other->m_fNearFade;
    m_fParticleSize = other->m_fParticleSize;
    m_fWindResponse = other->m_fWindResponse;
    m_fWindVariation = other->m_fWindVariation;
    m_bStreaks = other->m_bStreaks;
    m_fStretch = other->m_fStretch;
    m_fStretchStart = other->m_fStretchStart;
    m_fStretchFull = other->m_fStretchFull;
    m_fStretchMax = other->m_fStretchMax;
}

const cType* eWeatherEffectTemplate::GetInstanceType() const
{
    return eWeatherEffect::Type();
}
