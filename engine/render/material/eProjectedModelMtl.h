#pragma once
// Model material that receives a projected texture: drawn over geometry already drawn, texture 0 multiplied
// by texture 1, both placed by the projecting effect's texture projection.

#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/material/eModelMtl.h"

class eProjectedModelMtl : public eMaterialKindT<eProjectedModelMtl, eModelMtl>
{
    SNOW_TYPE(eProjectedModelMtl)
public:
    // The model material's defaults.
    explicit eProjectedModelMtl(cBase* owner) : eMaterialKindT(owner) {}

    // cBase: block version 1: the model block, texture 0, texture 1, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    SNOW_MODEL_MTL_DRAWS
};
