#include "engine/render/material/eShadowFillModelMtl.h"

#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eModelMtlStages.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eShadowFillModelMtl, eModelMtl, 298)

eShadowFillModelMtl::eShadowFillModelMtl(cBase* owner) : eModelMtl(owner)
{
}

eShadowFillModelMtl::~eShadowFillModelMtl()
{
    PlatformFree();
}

eShadowFillModelMtl& eShadowFillModelMtl::operator=(const eShadowFillModelMtl& other)
{
    eModelMtl::operator=(other);
    return *this;
}

bool eShadowFillModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1, [&](cReadBlock&) {
        if (!eModelMtl::Read(file, pool)) {
            return false;
        }
        if (!PlatformRead(file, pool)) {
            return false;
        }
        CreateData();
        return true;
    });
}

void eShadowFillModelMtl::AssignCopy(const cBase* source)
{
    if (const eShadowFillModelMtl* other = dcast<const eShadowFillModelMtl*>(source)) {
        *this = *other;
    }
}

void eShadowFillModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    eVideoPlatform::SetBlendMode(m_blendMode);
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

bool eShadowFillModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}
