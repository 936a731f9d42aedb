#pragma once
// The weather-effect kind: one texture, unlit, without depth writes unless its data says otherwise.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialKindT.h"

class eStandardWeatherEffectMtl : public eMaterialKindT<eStandardWeatherEffectMtl, eWeatherEffectMtl>
{
    SNOW_TYPE(eStandardWeatherEffectMtl)
public:
    // Flags 0x08: no depth writes.
    explicit eStandardWeatherEffectMtl(cBase* owner);

    // cBase: block version 1: the weather-effect block, texture 0, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eWeatherEffectMtl: as the particle-system kind per run; per draw the unscaled frame and
    // the faded colour. Unapply makes the bins send the next record's blending switches again.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, float opacity, float a, float b, float c,
                      float d) const override;
};
