#pragma once
// Model materials with one texture: stored, generator-animated or environment-mapped coordinates. The
// light-emitting kind adds two values that only the data uses and draws as its parent.

#include "engine/render/material/eModelMtl.h"
#include "engine/render/material/eMaterialKindT.h"

class eOnePassModelMtl : public eTexCoordGenKindT<eOnePassModelMtl, eModelMtl>
{
    SNOW_TYPE(eOnePassModelMtl)
public:
    // Mode 0, no generator.
    explicit eOnePassModelMtl(cBase* owner) : eTexCoordGenKindT(owner) {}

    // cBase: block version 5: the model block, texture 0, the mode, the generator as a typed object (71, or
    // -1 for none), the platform block. The mode: 0 stored coordinates, 1 through the generator, 2 from the
    // normals; others as 0.
    bool Read(cFile& file, cMemPool* pool) override;

    // Per run: coordinates, blend, depth, textures and culling; per draw the common set-up and, for the
    // environment map, texture matrix 0.
    SNOW_MODEL_MTL_DRAWS
};

class eLightEmitModelMtl : public eOnePassModelMtl
{
    SNOW_TYPE(eLightEmitModelMtl)
public:
    // Emission 1.0, emission colour 0xFFFFFFFF.
    explicit eLightEmitModelMtl(cBase* owner);
    // The one-pass part, then both values.
    eLightEmitModelMtl& operator=(const eLightEmitModelMtl& other);

    // cBase: block version 3: the one-pass block, the float, the word.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another light-emitting material.
    void AssignCopy(const cBase* source) override;

    // Kept and copied with the data; nothing draws with them.
    float m_fEmission;
    unsigned int m_emissionColor;
};
