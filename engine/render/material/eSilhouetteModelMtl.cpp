/*
 * Draws the outline shell of skinned models. Reading takes the model block, one texture and the
 * four shell values, and the platform block then decides whether the silhouette pass bit is set.
 * Apply sends the state for a run, Unapply takes its culling back, and ApplyDynamic adds the
 * common per-draw set-up in between.
 */
#include "engine/render/material/eSilhouetteModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eSilhouetteModelMtl, eModelMtl, 128)

eSilhouetteModelMtl::eSilhouetteModelMtl(cBase* owner)
    : eMaterialKindT(owner), m_fNearDistance(0.5f), m_fNearWidth(0.002f), m_fFarDistance(5.0f), m_fFarWidth(0.015f)
{
}

eSilhouetteModelMtl& eSilhouetteModelMtl::operator=(const eSilhouetteModelMtl& other)
{
    eMaterialKindT::operator=(other);
    m_fNearDistance = other.m_fNearDistance;
    m_fNearWidth = other.m_fNearWidth;
    m_fFarDistance = other.m_fFarDistance;
    m_fFarWidth = other.m_fFarWidth;
    return *this;
}

bool eSilhouetteModelMtl::Read(cFile& file, cMemPool* pool)
{
    // Block version 2, one texture. The chain stops at the first failed read, so values already
    // taken from the file stay in the fields even though the read fails.
    return ReadKind(file, pool, 2, 1, [&](cReadBlock& block) {
        // Each width comes before its distance in the file.
        return block.Read(m_fNearWidth) && block.Read(m_fNearDistance) && block.Read(m_fFarWidth) &&
               block.Read(m_fFarDistance);
    });
}

void eSilhouetteModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eApplyPlainTexCoords(0);
    eVideoPlatform::SetBlendMode(m_blendMode);
    eApplyModelDepth(*this);
    eVideoPlatform::SetTextures(m_textures[0].Get(), nullptr, camera, world);
    // The shell pushed out around the model shows only its inside faces.
    eVideoPlatform::SetCullMode(GX_CULL_BACK, false);
}

void eSilhouetteModelMtl::Unapply() const
{
    // Leaves culling off, so that the shell's inverted faces don't carry over into the next run.
    eVideoPlatform::SetCullMode(GX_CULL_NONE, false);
}

void eSilhouetteModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale,
                                       unsigned int options, eColor colour) const
{
    ApplyCommonDynamic(info, placement, scale, options, colour);
}

bool eSilhouetteModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    const unsigned int version = eReadMaterialPlatformBlock(file, pool);
    if (version == cReadBlock::kBadVersion) {
        return false;
    }
    if (version >= 1) {
        // Only adds the bit: a mask of 0x01 becomes 0x21, and version 0 leaves the mask as it was.
        m_nPassMask = static_cast<unsigned char>(m_nPassMask | kPassSilhouette);
    }
    return true;
}
