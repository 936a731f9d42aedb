#include "engine/render/material/eStandardParticleSystemMtl.h"

#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eStandardParticleSystemMtl, eParticleSystemMtl, 51)

eStandardParticleSystemMtl::eStandardParticleSystemMtl(cBase* owner) : eParticleSystemMtl(owner)
{
    m_nFlags = kFlagNoDepthWrite;
}

bool eStandardParticleSystemMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1, [&](cReadBlock& block) {
        if (!eParticleSystemMtl::Read(file, pool)) {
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

void eStandardParticleSystemMtl::AssignCopy(const cBase* source)
{
    if (const eStandardParticleSystemMtl* other = dcast<const eStandardParticleSystemMtl*>(source)) {
        eColoredGeomMtl::operator=(*other);
    }
}

void eStandardParticleSystemMtl::Apply(const eCamera*, const eWorld*) const {}

void eStandardParticleSystemMtl::Unapply() const {}

void eStandardParticleSystemMtl::ApplyDynamic(const eCamera&, const mOCS&, float, float) const {}

bool eStandardParticleSystemMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}
