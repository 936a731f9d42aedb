#pragma once
// The weather-effect kind: one texture, unlit, without depth writes unless its data says otherwise.

#include "engine/render/material/eMaterialFamily.h"

class eStandardWeatherEffectMtl : public eWeatherEffectMtl
{
    SNOW_TYPE(eStandardWeatherEffectMtl)
public:
    // Flags 0x08: no depth writes.
    explicit eStandardWeatherEffectMtl(cBase* owner);
    ~eStandardWeatherEffectMtl() override { PlatformFree(); }

    // cBase: block version 1: the weather-effect block, texture 0, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the weather-effect part from another material of this kind.
    void AssignCopy(const cBase* source) override;

    // eMaterial / eWeatherEffectMtl: the state the data selects is the back-end's work.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, float opacity, float a, float b, float c,
                      float d) const override;

    // The platform block; nothing on this console.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}
};
