#pragma once
// The particle-system kind: one texture, unlit, without depth writes unless its data says otherwise.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialKindT.h"

class eStandardParticleSystemMtl : public eMaterialKindT<eStandardParticleSystemMtl, eParticleSystemMtl>
{
    SNOW_TYPE(eStandardParticleSystemMtl)
public:
    // Flags 0x08: no depth writes.
    explicit eStandardParticleSystemMtl(cBase* owner);

    // cBase: block version 1: the particle-system block, texture 0, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eParticleSystemMtl: texture coordinates, blending, lighting, alpha test, depth, texture and
    // culling per run; per draw the frame and the faded colour.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const override;
};
