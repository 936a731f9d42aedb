#pragma once
// Model materials with one texture projected at the screen position of each fragment (a run-time texture made
// for the drawing camera) and one animated by a generator. The refraction kind keeps one more value and draws
// exactly as the reflection kind.

#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/material/eModelMtl.h"

// What the reflection and refraction kinds share: their fields but the refraction, copying, reading and drawing.
template <class Self> class eScreenProjectedKindT : public eTexCoordGenByValueKindT<Self, eModelMtl, 1>
{
public:
    // Projected stage 1, combine mode 0, the generator at its defaults, second colour 0xFFFFFFFF.
    explicit eScreenProjectedKindT(cBase* owner);
    // The model part and the generator, then the kind's fields.
    eScreenProjectedKindT& operator=(const eScreenProjectedKindT& other);

    SNOW_MODEL_MTL_DRAWS

    // Fields, in order, after the generator (m_texCoordGen).
    // 0 projects texture 0 (texture 1 animated); anything else projects texture 1.
    unsigned int m_nProjectedStage;
    unsigned int m_nCombineMode;
    eColor m_color2;

protected:
    // A block of the given version: the model block, texture 0, texture 1, the generator block, the projected
    // stage, the combine mode, the refraction float when refraction is not null, the second colour, the platform
    // block.
    bool ReadScreenProjectedKind(cFile& file, cMemPool* pool, unsigned int version, float* refraction);
};

class eReflectionModelMtl : public eScreenProjectedKindT<eReflectionModelMtl>
{
    SNOW_TYPE(eReflectionModelMtl)
public:
    explicit eReflectionModelMtl(cBase* owner) : eScreenProjectedKindT(owner) {}

    // cBase: block version 2: the model block, texture 0, texture 1, the generator block, the projected stage,
    // the combine mode, the second colour, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
};

class eRefractionModelMtl : public eScreenProjectedKindT<eRefractionModelMtl>
{
    SNOW_TYPE(eRefractionModelMtl)
public:
    // As the reflection kind, with refraction 0.75.
    explicit eRefractionModelMtl(cBase* owner) : eScreenProjectedKindT(owner), m_fRefraction(0.75f) {}
    // The shared part, then the refraction.
    eRefractionModelMtl& operator=(const eRefractionModelMtl& other);

    // cBase: block version 3: as the reflection block with the refraction float before the second colour.
    bool Read(cFile& file, cMemPool* pool) override;

    // Kept and copied with the data; nothing draws with it.
    float m_fRefraction;
};

// Both are made in the kinds' source file.
extern template class eScreenProjectedKindT<eReflectionModelMtl>;
extern template class eScreenProjectedKindT<eRefractionModelMtl>;
