#pragma once
// The particle-system kind: one texture, unlit, without depth writes unless its data says otherwise.

#include "engine/render/material/eMaterialFamily.h"

class eStandardParticleSystemMtl : public eParticleSystemMtl
{
    SNOW_TYPE(eStandardParticleSystemMtl)
public:
    // Flags 0x08: no depth writes.
    explicit eStandardParticleSystemMtl(cBase* owner);
    ~eStandardParticleSystemMtl() override { PlatformFree(); }

    // cBase: block version 1: the particle-system block, texture 0, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the particle-system part from another material of this kind.
    void AssignCopy(const cBase* source) override;

    // eMaterial / eParticleSystemMtl: the state the data selects is the back-end's work.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const override;

    // The platform block; nothing on this console.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}
};
