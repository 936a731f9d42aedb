#include "engine/render/material/eStandardSpriteMtl.h"

SNOW_DEFINE_TYPE(eStandardSpriteMtl, eSpriteMtl, 66)

bool eStandardSpriteMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadTexCoordGenKind(file, pool, 2);
}

void eStandardSpriteMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardSpriteMtl::Unapply() const {}

void eStandardSpriteMtl::ApplyDynamic(const eCamera&, const mOCS&, eColor, float) const {}
