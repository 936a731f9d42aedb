#include "engine/render/material/eStandardGeomTrailMtl.h"

SNOW_DEFINE_TYPE(eStandardGeomTrailMtl, eGeomTrailMtl, 55)

bool eStandardGeomTrailMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadTexCoordGenKind(file, pool, 2);
}

void eStandardGeomTrailMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardGeomTrailMtl::Unapply() const {}

void eStandardGeomTrailMtl::ApplyDynamic(const eCamera&, const mOCS&, float, float) const {}
