/*
 * Adds a dynamic light's contribution to models as untextured, lit colour. The constructor selects
 * additive blending without depth writes. Apply sets what a run of draws shares, ApplyDynamic then
 * loads the transform, faded colour and black ambient of one draw, and Unapply turns lighting off
 * again.
 */
#include "engine/render/material/eDynamicLightModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mVec3.h"

SNOW_DEFINE_TYPE(eDynamicLightModelMtl, eModelMtl, 96)

eDynamicLightModelMtl::eDynamicLightModelMtl(cBase* owner) : eMaterialKindT(owner)
{
    m_blendMode = kBlendModeAdditive;
    m_nFlags = kFlagNoDepthWrite;
}

bool eDynamicLightModelMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 0);
}

void eDynamicLightModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eVideoPlatform::SetBlendMode(m_blendMode);
    eApplyModelDepth(*this);
    eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
    eApplyModelCull(*this);
    eApplyPointLightChannels();
}

void eDynamicLightModelMtl::Unapply() const
{
    // Sends the unlit channels, which also drops the falloff.
    eVideoPlatform::EnableLighting(false);
}

void eDynamicLightModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale,
                                         unsigned int options, eColor) const
{
    // Without this bit the transform loaded earlier stays in force, so a caller may leave it out
    // only while placement and scale are unchanged.
    if ((options & kDynamicTransform) != 0) {
        // The frame as it is, also for camera-centred geometry.
        mVec3 axes;
        eGeomScaleVector(info, scale, &axes);
        eVideoPlatform::SetLocalToWorld(placement, axes);
    }
    eVideoPlatform::SetMaterialColor(eFadedColour(m_color, info.m_fOpacity));
    // Black ambient: only the light adds.
    eVideoPlatform::SetAmbientColorDL(eColor(0xFF000000u));
}
