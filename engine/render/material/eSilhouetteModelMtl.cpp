#include "engine/render/material/eSilhouetteModelMtl.h"

#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eSilhouetteModelMtl, eModelMtl, 128)

eSilhouetteModelMtl::eSilhouetteModelMtl(cBase* owner)
    : eModelMtl(owner), m_fNearDistance(0.5f), m_fNearWidth(0.002f), m_fFarDistance(5.0f), m_fFarWidth(0.015f)
{
}

eSilhouetteModelMtl::~eSilhouetteModelMtl()
{
    PlatformFree();
}

eSilhouetteModelMtl& eSilhouetteModelMtl::operator=(const eSilhouetteModelMtl& other)
{
    eModelMtl::operator=(other);
    m_fNearDistance = other.m_fNearDistance;
    m_fNearWidth = other.m_fNearWidth;
    m_fFarDistance = other.m_fFarDistance;
    m_fFarWidth = other.m_fFarWidth;
    return *this;
}

bool eSilhouetteModelMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2, [&](cReadBlock& block) {
        if (!eModelMtl::Read(file, pool)) {
            return false;
        }
        m_textures[0].Read(block, pool);
        // Each width comes before its distance in the file.
        if (!block.Read(m_fNearWidth) || !block.Read(m_fNearDistance) || !block.Read(m_fFarWidth) ||
            !block.Read(m_fFarDistance) || !PlatformRead(file, pool)) {
            return false;
        }
        CreateData();
        return true;
    });
}

void eSilhouetteModelMtl::AssignCopy(const cBase* source)
{
    if (const eSilhouetteModelMtl* other = dcast<const eSilhouetteModelMtl*>(source)) {
        *this = *other;
    }
}

void eSilhouetteModelMtl::Apply(const eCamera*, const eWorld*) const {}

void eSilhouetteModelMtl::Unapply() const {}

void eSilhouetteModelMtl::ApplyDynamic(const eDrawInfo&, const mOCS&, float, unsigned int, eColor) const {}

bool eSilhouetteModelMtl::PlatformRead(cFile& file, cMemPool* pool)
{
    const unsigned int version = eReadMaterialPlatformBlock(file, pool);
    if (version == cReadBlock::kBadVersion) {
        return false;
    }
    if (version >= 1) {
        m_nPassMask = static_cast<unsigned char>(m_nPassMask | kPassSilhouette);
    }
    return true;
}
