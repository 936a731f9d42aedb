#pragma once
// Model material of the outline shell that skinned models build around themselves: the shell's width runs
// from the near width at the near distance to the far width at the far distance.

#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/material/eModelMtl.h"

class eSilhouetteModelMtl : public eMaterialKindT<eSilhouetteModelMtl, eModelMtl>
{
    SNOW_TYPE(eSilhouetteModelMtl)
public:
    static constexpr unsigned char kPassSilhouette = 0x20;

    // Near 0.5 with width 0.002, far 5.0 with width 0.015.
    explicit eSilhouetteModelMtl(cBase* owner);
    // The model part, then the four values.
    eSilhouetteModelMtl& operator=(const eSilhouetteModelMtl& other);

    // cBase: block version 2: the model block, texture 0, near width, near distance, far width, far distance,
    // the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    SNOW_MODEL_MTL_DRAWS

    // The platform block; from version 1 on it adds the silhouette pass (0x20) to the pass mask, which makes
    // skinned models build the shell. ReadKind calls it in place of the mixin's.
    bool PlatformRead(cFile& file, cMemPool* pool);

    // Fields, in order.
    float m_fNearDistance;
    float m_fNearWidth;
    float m_fFarDistance;
    float m_fFarWidth;
};
