#pragma once
// Model material with two textures combined in one pass; each texture may be animated by its own generator.

#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/material/eModelMtl.h"

class eTwoPassModelMtl : public eTexCoordGenByValueKindT<eTwoPassModelMtl, eModelMtl, 2>
{
    SNOW_TYPE(eTwoPassModelMtl)
public:
    // Modes 0, both generators at their defaults, second colour 0xFFFFFFFF.
    explicit eTwoPassModelMtl(cBase* owner);
    // The model part and both generators, then both modes and the second colour.
    eTwoPassModelMtl& operator=(const eTwoPassModelMtl& other);

    // cBase: block version 2: the model block, texture 0, texture 1, generator 1 and 2 blocks, the coordinate
    // mode, the combine mode, the second colour, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // Per run: coordinates, blend, depth, textures and culling; per draw the common set-up and, for the
    // environment map, texture matrix 0.
    SNOW_MODEL_MTL_DRAWS

    // Fields, in order, after the generators (m_texCoordGen[2]).
    // Which texture each generator animates (0 to 3; others: stored coordinates on both).
    unsigned int m_nTexCoordMode;
    // Chooses the blend mode and how texture 1 combines with texture 0; the blend-mode field is not used.
    unsigned int m_nCombineMode;
    // Tints texture 1 in the adding and subtracting combines.
    eColor m_color2;
};
