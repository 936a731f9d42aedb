#pragma once
// Model materials with one texture projected at the screen position of each fragment (a run-time texture made
// for the drawing camera) and one animated by a generator. The refraction kind keeps one more value and draws
// exactly as the reflection kind.

#include "engine/render/material/eModelMtl.h"
#include "engine/render/texture/eTexCoordGen.h"

class eReflectionModelMtl : public eModelMtl
{
    SNOW_TYPE(eReflectionModelMtl)
public:
    // Projected stage 1, combine mode 0, the generator at its defaults, second colour 0xFFFFFFFF.
    explicit eReflectionModelMtl(cBase* owner);
    ~eReflectionModelMtl() override;
    // The model part, then the kind's fields; the generator field by field.
    eReflectionModelMtl& operator=(const eReflectionModelMtl& other);

    // cBase: block version 2: the model block, texture 0, texture 1, the generator block, the projected stage,
    // the combine mode, the second colour, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another reflection material.
    void AssignCopy(const cBase* source) override;
    // cBase: the geometry material's references, then the generator.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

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

    // Fields, in order.
    // 0 projects texture 0 (texture 1 animated); anything else projects texture 1.
    unsigned int m_nProjectedStage;
    unsigned int m_nCombineMode;
    eTexCoordGen m_texCoordGen;
    eColor m_color2;
};

class eRefractionModelMtl : public eModelMtl
{
    SNOW_TYPE(eRefractionModelMtl)
public:
    // As the reflection kind, with refraction 0.75.
    explicit eRefractionModelMtl(cBase* owner);
    ~eRefractionModelMtl() override;
    // The model part, then the kind's fields; the generator field by field.
    eRefractionModelMtl& operator=(const eRefractionModelMtl& other);

    // cBase: block version 3: as the reflection block with the refraction float before the second colour.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another refraction material.
    void AssignCopy(const cBase* source) override;
    // cBase: the geometry material's references, then the generator.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // eMaterial / eModelMtl: drawn as the reflection kind.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                      eColor colour) const override;

    bool PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}

    // Fields, in order.
    unsigned int m_nProjectedStage;
    unsigned int m_nCombineMode;
    eTexCoordGen m_texCoordGen;
    // Kept and copied with the data; nothing draws with it.
    float m_fRefraction;
    eColor m_color2;
};
