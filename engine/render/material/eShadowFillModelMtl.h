#pragma once
// Model material of the pass that fills the shadowed area: untextured, without depth test or write.

#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/material/eModelMtl.h"

class eShadowFillModelMtl : public eMaterialKindT<eShadowFillModelMtl, eModelMtl>
{
    SNOW_TYPE(eShadowFillModelMtl)
public:
    // The model material's defaults.
    explicit eShadowFillModelMtl(cBase* owner);

    // cBase: block version 1: the model block, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eModelMtl: the run's render state in Apply, undone where needed in Unapply; the per-draw
    // set-up in ApplyDynamic.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                      eColor colour) const override;
};
