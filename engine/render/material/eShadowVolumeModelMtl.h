#pragma once
// Model materials of the stencil pass of stencil shadows: whatever the data says, they draw without depth
// writes, in the shadow-volume pass, in draw bin 4 or 5.

#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/material/eModelMtl.h"

class eShadowVolumeModelMtl : public eMaterialKindT<eShadowVolumeModelMtl, eModelMtl>
{
    SNOW_TYPE(eShadowVolumeModelMtl)
public:
    static constexpr unsigned char kFlags = 0x4a;
    static constexpr unsigned char kPassShadowVolume = 0x40;

    // Front faces culled, bin 4; flags 0x4a.
    explicit eShadowVolumeModelMtl(cBase* owner);
    // The model part, then both choices.
    eShadowVolumeModelMtl& operator=(const eShadowVolumeModelMtl& other);

    // cBase: block version 2: the model block, the culling byte, the bin selector byte; then the flags become
    // 0x4a, the pass mask gains 0x40 and the bin becomes 4 or 5; then the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    SNOW_MODEL_MTL_DRAWS

    // Fields, in order.
    // True: front faces culled; false: back faces.
    bool m_bCullFront;
    // True: draw bin 4; false: draw bin 5.
    bool m_bFirstLayer;
};

class eExtrudedShadowVolumeModelMtl : public eShadowVolumeModelMtl
{
    SNOW_TYPE(eExtrudedShadowVolumeModelMtl)
public:
    explicit eExtrudedShadowVolumeModelMtl(cBase* owner) : eShadowVolumeModelMtl(owner) {}

    // cBase: block version 1 around the shadow-volume block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another extruded shadow-volume material.
    void AssignCopy(const cBase* source) override;
};
