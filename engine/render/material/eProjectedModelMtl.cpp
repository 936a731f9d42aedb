#include "engine/render/material/eProjectedModelMtl.h"

#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eProjectedModelMtl, eModelMtl, 94)

eProjectedModelMtl::eProjectedModelMtl(cBase* owner) : eModelMtl(owner)
{
}

eProjectedModelMtl::~eProjectedModelMtl()
{
    PlatformFree();
}

eProjectedModelMtl& eProjectedModelMtl::operator=(const eProjectedModelMtl& other)
{
    eModelMtl::operator=(other);
    return *this;
}

bool eProjectedModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1, [&](cReadBlock& block) {
        if (!eModelMtl::Read(file, pool)) {
            return false;
        }
        m_textures[0].Read(block, pool);
        m_textures[1].Read(block, pool);
        if (!PlatformRead(file, pool)) {
            return false;
        }
        CreateData();
        return true;
    });
}

void eProjectedModelMtl::AssignCopy(const cBase* source)
{
    if (const eProjectedModelMtl* other = dcast<const eProjectedModelMtl*>(source)) {
        *this = *other;
    }
}

void eProjectedModelMtl::Apply(const eCamera*, const eWorld*) const {}

void eProjectedModelMtl::Unapply() const {}

void eProjectedModelMtl::ApplyDynamic(const eDrawInfo&, const mOCS&, float, unsigned int, eColor) const {}

bool eProjectedModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;
}
