/*
 * Draws geometry trails through the shared effect run, with texture coordinates that a generator
 * may drive. Apply sends the state of a run, and ApplyDynamic then loads each trail's frame and
 * its colour faded by the opacity.
 */
#include "engine/render/material/eStandardGeomTrailMtl.h"

#include "engine/render/material/eModelMtlStages.h"

SNOW_DEFINE_TYPE(eStandardGeomTrailMtl, eGeomTrailMtl, 55)

bool eStandardGeomTrailMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadTexCoordGenKind(file, pool, 2);
}

void eStandardGeomTrailMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eApplyGeneratedTexCoords(m_nTexCoordMode, m_pTexCoordGen);
    // Trails twist: both faces show whatever the data says.
    ApplyEffectRun(camera, world, true);
}

void eStandardGeomTrailMtl::Unapply() const {}

void eStandardGeomTrailMtl::ApplyDynamic(const eCamera&, const mOCS& placement, float scale, float opacity) const
{
    eApplyFramedColour(placement, scale, m_color, opacity);
}
