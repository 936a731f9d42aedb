#include "engine/render/material/eProjectedModelMtl.h"

#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

SNOW_DEFINE_TYPE(eProjectedModelMtl, eModelMtl, 94)

bool eProjectedModelMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 2);
}

void eProjectedModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    // The projector has set coordinates 0 and 1 to come from the positions through texture matrices 0 and 1.
    eVideoPlatform::SetBlendMode(m_blendMode);
    eVideoPlatform::SetSecondPassBlendMode(eVideoPlatform::kSecondPassModulate);
    // Only the pixels the model itself left in the depth buffer.
    eVideoPlatform::SetZMode((m_nFlags & kFlagNoDepthWrite) == 0, (m_nFlags & kFlagNoDepthTest) == 0, GX_EQUAL);
    eVideoPlatform::SetTextures(m_textures[0].Get(), m_textures[1].Get(), camera, world);
    eApplyModelCull(*this);
}

void eProjectedModelMtl::Unapply() const {}

void eProjectedModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale,
                                      unsigned int options, eColor colour) const
{
    eLoadProjectorMatrices(placement, scale);
    ApplyCommonDynamic(info, placement, scale, options | kDynamicLighting, colour);
    // Lit by a white ambient alone: the projection shows in the material colour whatever the model's light.
    eVideoPlatform::SetAmbientColorDL(eColor(0xFFFFFFFFu));
    eVideoPlatform::SetDirectionalLight(mVec3(0.0f, 0.0f, 0.0f), eColor(0x00000000u));
}
