/*
 * Paints untextured geometry over the frame whatever its depth, with Apply setting the state for a
 * run and ApplyDynamic passing each draw on to the common model set-up.
 */
#include "engine/render/material/eShadowFillModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eShadowFillModelMtl, eModelMtl, 298)

eShadowFillModelMtl::eShadowFillModelMtl(cBase* owner) : eMaterialKindT(owner)
{
}

bool eShadowFillModelMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 0);
}

void eShadowFillModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eVideoPlatform::SetBlendMode(m_blendMode);
    // The material's own depth flags are ignored: geometry behind other surfaces still draws, and
    // the depth buffer stays as it was.
    eVideoPlatform::SetZMode(false, false, GX_ALWAYS);
    eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
    eApplyModelCull(*this);
}

void eShadowFillModelMtl::Unapply() const {}

void eShadowFillModelMtl::ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale,
                                       unsigned int options, eColor colour) const
{
    ApplyCommonDynamic(info, placement, scale, options, colour);
}
