#include "engine/render/material/eStandardWeatherEffectMtl.h"

SNOW_DEFINE_TYPE(eStandardWeatherEffectMtl, eWeatherEffectMtl, 404)

eStandardWeatherEffectMtl::eStandardWeatherEffectMtl(cBase* owner) : eMaterialKindT(owner)
{
    m_nFlags = kFlagNoDepthWrite;
}

bool eStandardWeatherEffectMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1);
}

void eStandardWeatherEffectMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardWeatherEffectMtl::Unapply() const {}

void eStandardWeatherEffectMtl::ApplyDynamic(const eCamera&, const mOCS&, float, float, float, float, float) const {}
