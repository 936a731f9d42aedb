#pragma once
// Model material of the pass that fills the shadowed area: untextured, without depth test or write.

#include "engine/render/material/eModelMtl.h"

class eShadowFillModelMtl : public eModelMtl
{
    SNOW_TYPE(eShadowFillModelMtl)
public:
    // The model material's defaults.
    explicit eShadowFillModelMtl(cBase* owner);
    ~eShadowFillModelMtl() override;
    // The model part.
    eShadowFillModelMtl& operator=(const eShadowFillModelMtl& other);

    // cBase: block version 1: the model block, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another material of this kind.
    void AssignCopy(const cBase* source) override;

    // eMaterial / eModelMtl: the run's render state in Apply, undone where needed in Unapply; the per-draw
    // set-up in ApplyDynamic.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                      eColor colour) const override;

    // The platform block; nothing on this console.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}
};
