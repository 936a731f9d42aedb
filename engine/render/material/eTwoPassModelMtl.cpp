/*
 * Draws models with two textures combined in one pass. The coordinate mode picks how each stage
 * gets its coordinates, and the combine mode picks the blending and how the second texture joins
 * the first. Apply sends both for the run; ApplyDynamic adds the per-draw set-up and, in mode 3,
 * the environment matrix, which depends on the placement.
 */
#include "engine/render/material/eTwoPassModelMtl.h"

#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eTwoPassModelMtl, eModelMtl, 73)

eTwoPassModelMtl::eTwoPassModelMtl(cBase* owner)
    : eTexCoordGenByValueKindT(owner), m_nTexCoordMode(0), m_nCombineMode(0), m_color2(0xFFFFFFFFu)
{
}

eTwoPassModelMtl& eTwoPassModelMtl::operator=(const eTwoPassModelMtl& other)
{
    eTexCoordGenByValueKindT::operator=(other);
    m_nTexCoordMode = other.m_nTexCoordMode;
    m_nCombineMode = other.m_nCombineMode;
    m_color2 = other.m_color2;
    return *this;
}

bool eTwoPassModelMtl::Read(cFile& file, cMemPool* pool)
{
    // Block version 2, two textures. The colour goes through a local, so a failed read leaves
    // m_color2 alone, though the modes may already have changed.
    return ReadTexCoordGenByValueKind(file, pool, 2, 2, [&](cReadBlock& block) {
        unsigned int colour = 0;
        if (!block.Read(m_nTexCoordMode) || !block.Read(m_nCombineMode) || !block.Read(colour)) {
            return false;
        }
        m_color2 = eColor(colour);
        return true;
    });
}

void eTwoPassModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    // Stage 0 is paired with generator 0 and stage 1 with generator 1. Mode 0 animates the second
    // texture, mode 1 the first and mode 2 both.
    switch (m_nTexCoordMode) {
    case 0:
        eApplyPlainTexCoords(0);
        eApplyAnimatedTexCoords(1, &m_texCoordGen[1]);
        break;
    case 1:
        eApplyAnimatedTexCoords(0, &m_texCoordGen[0]);
        eApplyPlainTexCoords(1);
        break;
    case 2:
        eApplyAnimatedTexCoords(0, &m_texCoordGen[0]);
        eApplyAnimatedTexCoords(1, &m_texCoordGen[1]);
        break;
    // Neither generator is used here. Stage 0 keeps its plain coordinates, and ApplyDynamic must
    // load the matrix for stage 1 before each draw.
    case 3:
        eApplyPlainTexCoords(0);
        eApplyEnvironmentTexCoords(1);
        break;
    default:
        eApplyPlainTexCoords(0);
        eApplyPlainTexCoords(1);
        break;
    }
    // Takes the place of the SetBlendMode call other kinds make, since the combine mode settles
    // the blending too.
    eApplyTwoPassCombine(m_nCombineMode);
    eApplyModelDepth(*this);
    eVideoPlatform::SetMaterialColor2(m_color2);
    eVideoPlatform::SetTextures(m_textures[0].Get(), m_textures[1].Get(), camera, world);
    eApplyModelCull(*this);
}

void eTwoPassModelMtl::Unapply() const {}

void eTwoPassModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                                    eColor colour) const
{
    ApplyCommonDynamic(info, placement, scale, options, colour);
    // The environment map always goes through texture matrix 0, which stage 1 reads in this mode.
    if (m_nTexCoordMode == 3) {
        eLoadEnvironmentMatrix(info, placement);
    }
}
