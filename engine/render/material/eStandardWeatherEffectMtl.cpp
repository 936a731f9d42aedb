#include "engine/render/material/eStandardWeatherEffectMtl.h"

#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eStandardWeatherEffectMtl, eWeatherEffectMtl, 404)

eStandardWeatherEffectMtl::eStandardWeatherEffectMtl(cBase* owner) : eWeatherEffectMtl(owner)
{
    m_nFlags = kFlagNoDepthWrite;
}

bool eStandardWeatherEffectMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1, [&](cReadBlock& block) {
        if (!eWeatherEffectMtl::Read(file, pool)) {
            return false;
        }
        m_textures[0].Read(block, pool);
        if (!PlatformRead(file, pool)) {
            return false;
        }
        CreateData();
        return true;
    });
}

void eStandardWeatherEffectMtl::AssignCopy(const cBase* source)
{
    if (const eStandardWeatherEffectMtl* other = dcast<const eStandardWeatherEffectMtl*>(source)) {
        eColoredGeomMtl::operator=(*other);
    }
}

void eStandardWeatherEffectMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardWeatherEffectMtl::Unapply() const {}

void eStandardWeatherEffectMtl::ApplyDynamic(const eCamera&, const mOCS&, float, float, float, float, float) const {}

bool eStandardWeatherEffectMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}
