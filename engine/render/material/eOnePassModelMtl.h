#pragma once
// Model materials with one texture: stored, generator-animated or environment-mapped coordinates. The
// light-emitting kind adds two values that only the data uses and draws as its parent.

#include "engine/render/material/eModelMtl.h"
#include "engine/render/texture/eTexCoordGen.h"

class eOnePassModelMtl : public eModelMtl
{
    SNOW_TYPE(eOnePassModelMtl)
public:
    // Mode 0, no generator.
    explicit eOnePassModelMtl(cBase* owner);
    // Deletes the generator, then the platform data.
    ~eOnePassModelMtl() override;
    // The model part, the mode, then the generator replaced by a copy of the source's (none when it has none).
    eOnePassModelMtl& operator=(const eOnePassModelMtl& other);

    // cBase: block version 5: the model block, texture 0, the mode, the generator as a typed object (71, or
    // -1 for none), the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another one-pass material.
    void AssignCopy(const cBase* source) override;
    // cBase: the geometry material's references, then the generator.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // eMaterial / eModelMtl: coordinates, blend, depth, textures and culling per run; per draw the common
    // set-up and, for the environment map, texture matrix 0.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                      eColor colour) const override;

    // The platform block; nothing on this console.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}

    // The mode texture 0 is drawn with: mode 1 without a generator draws as mode 0.
    unsigned int GetTexCoordMode() const;

    // Fields, in order.
    // 0 stored coordinates, 1 through the generator, 2 from the normals; others as 0.
    unsigned int m_nTexCoordMode;
    eTexCoordGen* m_pTexCoordGen;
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
