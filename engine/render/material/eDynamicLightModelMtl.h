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

    SNOW_MODEL_MTL_DRAWS
};
