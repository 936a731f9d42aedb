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

    SNOW_MODEL_MTL_DRAWS
};
