/*
 * Draws particle systems through the shared effect run, with plain texture coordinates and one
 * texture. Apply is sent once per run; ApplyDynamic then loads each system's frame, scale and
 * faded colour.
 */
#include "engine/render/material/eStandardParticleSystemMtl.h"

#include "engine/render/material/eModelMtlStages.h"

SNOW_DEFINE_TYPE(eStandardParticleSystemMtl, eParticleSystemMtl, 51)

eStandardParticleSystemMtl::eStandardParticleSystemMtl(cBase* owner) : eMaterialKindT(owner)
{
    m_nFlags = kFlagNoDepthWrite;
}

bool eStandardParticleSystemMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1);
}

void eStandardParticleSystemMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eApplyPlainTexCoords(0);
    // Passes false where the trail kind passes true, so both faces are not forced on.
    ApplyEffectRun(camera, world, false);
}

void eStandardParticleSystemMtl::Unapply() const {}

void eStandardParticleSystemMtl::ApplyDynamic(const eCamera&, const mOCS& placement, float scale, float opacity) const
{
    eApplyFramedColour(placement, scale, m_color, opacity);
}
