#include "engine/render/material/eStandardWeatherEffectMtl.h"

#include "engine/render/material/eModelMtlStages.h"
#include "engine/world/scene/eCameraBins.h"

SNOW_DEFINE_TYPE(eStandardWeatherEffectMtl, eWeatherEffectMtl, 404)

eStandardWeatherEffectMtl::eStandardWeatherEffectMtl(cBase* owner) : eMaterialKindT(owner)
{
    m_nFlags = kFlagNoDepthWrite;
}

bool eStandardWeatherEffectMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 1);
}

void eStandardWeatherEffectMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eApplyPlainTexCoords(0);
    ApplyEffectRun(camera, world, false);
}

void eStandardWeatherEffectMtl::Unapply() const
{
    // The bins' start value: the next record sends its blending and alpha-write switches again, whatever the
    // weather left behind.
    eCameraBins::s_nLastSortFlags = 0xFFFF;
}

void eStandardWeatherEffectMtl::ApplyDynamic(const eCamera&, const mOCS& placement, float opacity, float, float,
                                             float, float) const
{
    // The opacity fades the colour only; the frame is loaded unscaled.
    eApplyFramedColour(placement, 1.0f, m_color, opacity);
}
