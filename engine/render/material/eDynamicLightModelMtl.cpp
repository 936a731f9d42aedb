#include "engine/render/material/eDynamicLightModelMtl.h"

#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eDynamicLightModelMtl, eModelMtl, 96)

eDynamicLightModelMtl::eDynamicLightModelMtl(cBase* owner) : eModelMtl(owner)
{
    m_blendMode = kBlendModeAdditive;
    m_nFlags = kFlagNoDepthWrite;
}

eDynamicLightModelMtl::~eDynamicLightModelMtl()
{
    PlatformFree();
}

eDynamicLightModelMtl& eDynamicLightModelMtl::operator=(const eDynamicLightModelMtl& other)
{
    eModelMtl::operator=(other);
    return *this;
}

bool eDynamicLightModelMtl::Read(cFile& file, cMemPool* pool)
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

void eDynamicLightModelMtl::AssignCopy(const cBase* source)
{
    if (const eDynamicLightModelMtl* other = dcast<const eDynamicLightModelMtl*>(source)) {
        *this = *other;
    }
}

void eDynamicLightModelMtl::Apply(const eCamera*, const eWorld*) const {}

void eDynamicLightModelMtl::Unapply() const {}

void eDynamicLightModelMtl::ApplyDynamic(const eDrawInfo&, const mOCS&, float, unsigned int, eColor) const {}

bool eDynamicLightModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}
