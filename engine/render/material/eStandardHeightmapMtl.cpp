#include "engine/render/material/eStandardHeightmapMtl.h"

SNOW_DEFINE_TYPE(eStandardHeightmapMtl, eHeightmapMtl, 82)
SNOW_DEFINE_TYPE(eProjectedHeightmapMtl, eHeightmapMtl, 95)
SNOW_DEFINE_TYPE(eDynamicLightHeightmapMtl, eHeightmapMtl, 9)

bool eStandardHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 2, 1);
}

void eStandardHeightmapMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardHeightmapMtl::Unapply() const {}

void eStandardHeightmapMtl::ApplyDynamic(const eCamera&, const eWorld*, const mOCS&, float, float, const mVec3&,
                                         float, int, const eTexture*, unsigned int) const
{
}

bool eProjectedHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 2);
}

void eProjectedHeightmapMtl::Apply(const eCamera*, const eWorld*) const {}

void eProjectedHeightmapMtl::Unapply() const {}

void eProjectedHeightmapMtl::ApplyDynamic(const eCamera&, const eWorld*, const mOCS&, float, float, const mVec3&,
                                          float, int, const eTexture*, unsigned int) const
{
}

eDynamicLightHeightmapMtl::eDynamicLightHeightmapMtl(cBase* owner) : eMaterialKindT(owner)
{
    m_blendMode = kBlendModeAdditive;
    m_nFlags = kFlagNoDepthWrite;
}

bool eDynamicLightHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return ReadKind(file, pool, 1, 0);
}

void eDynamicLightHeightmapMtl::Apply(const eCamera*, const eWorld*) const {}

void eDynamicLightHeightmapMtl::Unapply() const {}

void eDynamicLightHeightmapMtl::ApplyDynamic(const eCamera&, const eWorld*, const mOCS&, float, float,
                                             const mVec3&, float, int, const eTexture*, unsigned int) const
{
}
