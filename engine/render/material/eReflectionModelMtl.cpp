/*
 * Draws a model with two textures, one placed by screen position and one moved by a generator's
 * matrix. Apply routes the two stages, loads the generator's matrix and leaves the camera's
 * projection in eVideoPlatform. ApplyDynamic reads that projection back and joins it with each
 * draw's frame, so Apply has to run first. The shared template does all of this for both kinds,
 * which differ in block version and in one extra stored float.
 */
#include "engine/render/material/eReflectionModelMtl.h"

#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eReflectionModelMtl, eModelMtl, 287)
SNOW_DEFINE_TYPE(eRefractionModelMtl, eModelMtl, 314)

template <class Self>
eScreenProjectedKindT<Self>::eScreenProjectedKindT(cBase* owner)
    : eTexCoordGenByValueKindT<Self, eModelMtl, 1>(owner), m_nProjectedStage(1), m_nCombineMode(0),
      m_color2(0xFFFFFFFFu)
{
}

template <class Self>
eScreenProjectedKindT<Self>& eScreenProjectedKindT<Self>::operator=(const eScreenProjectedKindT& other)
{
    eTexCoordGenByValueKindT<Self, eModelMtl, 1>::operator=(other);
    m_nProjectedStage = other.m_nProjectedStage;
    m_nCombineMode = other.m_nCombineMode;
    m_color2 = other.m_color2;
    return *this;
}

template <class Self>
bool eScreenProjectedKindT<Self>::ReadScreenProjectedKind(cFile& file, cMemPool* pool, unsigned int version,
                                                          float* refraction)
{
    // The lambda reads the fields between the generator block and the platform block. The
    // refraction pointer decides whether a float is consumed before the colour: passing null for a
    // block that holds one would take the float's bytes as the colour.
    return this->ReadTexCoordGenByValueKind(file, pool, version, 2, [&](cReadBlock& block) {
        unsigned int colour = 0;
        if (!block.Read(m_nProjectedStage) || !block.Read(m_nCombineMode) ||
            (refraction != nullptr && !block.Read(*refraction)) || !block.Read(colour)) {
            return false;
        }
        m_color2 = eColor(colour);
        return true;
    });
}

// The projected stage samples at the drawing camera's screen positions.
template <class Self> void eScreenProjectedKindT<Self>::Apply(const eCamera* camera, const eWorld* world) const
{
    // Each matrix keeps its role whichever stage is projected: GX_TEXMTX0 takes positions to the
    // screen, GX_TEXMTX1 animates the stored coordinates. Only the routing swaps, so stage 0 uses
    // GX_TEXMTX0 when m_nProjectedStage is 0 and GX_TEXMTX1 when it is 1. The projected stage
    // needs the 3x4 form because its third row supplies the divisor for perspective.
    if (m_nProjectedStage == 0) {
        eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
        eVideoPlatform::SetTextureMatrixType(1, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1);
    } else {
        eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1);
        eVideoPlatform::SetTextureMatrixType(1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
    }
    mMatrix4 animated = mMatrix4::Identity();
    this->m_texCoordGen.GetTextureMatrix(eVideo::s_engineTime, &animated);
    eVideoPlatform::SetTextureMatrix(1, animated, GX_TEXMTX1, GX_MTX2x4);
    // The camera is its own projector; without one the last projection stays.
    if (camera != nullptr) {
        mMatrix4 projection;
        mMatrix4 unused;
        eCamera::MakeTextureProjectionMatrix(&projection, &unused, camera->m_cameraToWorld, camera->m_cameraToWorld,
                                             camera->m_frustum, eCamera::IsOrtho(camera->m_frustum));
        eVideoPlatform::SetTextureProjectionMatrix(projection);
    }
    // The projected numbering applies here, so a stored 3 means additive; the two-pass numbering
    // would treat the same 3 as 0.
    eApplyProjectedCombine(m_nCombineMode);
    eApplyModelDepth(*this);
    eVideoPlatform::SetMaterialColor2(m_color2);
    eVideoPlatform::SetTextures(this->m_textures[0].Get(), this->m_textures[1].Get(), camera, world);
    eApplyModelCull(*this);
}

template <class Self> void eScreenProjectedKindT<Self>::Unapply() const {}

// Per draw: the mesh's positions to screen coordinates, then the common set-up.
template <class Self>
void eScreenProjectedKindT<Self>::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale,
                                               unsigned int options, eColor colour) const
{
    // Generated coordinates start from the positions as stored in the mesh, so the scale has to be
    // part of this matrix. With scale 0.5 and an unrotated frame at x = 10, a stored x of 4
    // becomes 12 in the world before the projection is applied. The frame comes first in the
    // product because vertices are row vectors.
    mMatrix4 scaled;
    eScaledFrameMatrix(placement, scale, &scaled);
    mMatrix4 t;
    t.Xform(scaled, eVideoPlatform::GetTextureProjectionMatrix());
    eVideoPlatform::SetTextureMatrix(0, t, GX_TEXMTX0, GX_MTX3x4);
    this->ApplyCommonDynamic(info, placement, scale, options, colour);
}

// The header declares these instantiations extern, so the members must be emitted here. A further
// kind defined elsewhere would fail to link without its own line.
template class eScreenProjectedKindT<eReflectionModelMtl>;
template class eScreenProjectedKindT<eRefractionModelMtl>;

bool eReflectionModelMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadScreenProjectedKind(file, pool, 2, nullptr);
}

eRefractionModelMtl& eRefractionModelMtl::operator=(const eRefractionModelMtl& other)
{
    eScreenProjectedKindT::operator=(other);
    m_fRefraction = other.m_fRefraction;
    return *this;
}

bool eRefractionModelMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadScreenProjectedKind(file, pool, 3, &m_fRefraction);
}
