#pragma once
// Model material of the additive pass of a dynamic light: untextured and lit.

#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/material/eModelMtl.h"

class eDynamicLightModelMtl : public eMaterialKindT<eDynamicLightModelMtl, eModelMtl>
{
    SNOW_TYPE(eDynamicLightModelMtl)
public:
    // Additive blending (2) without depth writes (flags 0x08).
    explicit eDynamicLightModelMtl(cBase* owner);

    // cBase: block version 1: the model block, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eModelMtl: the run's render state in Apply, undone where needed in Unapply; the per-draw
    // set-up in ApplyDynamic.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                      eColor colour) const override;
};
