#include "engine/render/material/eStandardParticleSystemMtl.h"

SNOW_DEFINE_TYPE(eStandardParticleSystemMtl, eParticleSystemMtl, 51)

eStandardParticleSystemMtl::eStandardParticleSystemMtl(cBase* owner) : eMaterialKindT(owner)
{
    m_nFlags = kFlagNoDepthWrite;
}

bool eStandardParticleSystemMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1);
}

void eStandardParticleSystemMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardParticleSystemMtl::Unapply() const {}

void eStandardParticleSystemMtl::ApplyDynamic(const eCamera&, const mOCS&, float, float) const {}
