#include "engine/render/material/eStandardHeightmapMtl.h"

#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_TYPE(eStandardHeightmapMtl, eHeightmapMtl, 82)
SNOW_DEFINE_TYPE(eProjectedHeightmapMtl, eHeightmapMtl, 95)
SNOW_DEFINE_TYPE(eDynamicLightHeightmapMtl, eHeightmapMtl, 9)

namespace {

// The heightmap block, the given number of textures, the platform block.
template <class T> bool ReadHeightmapKind(T& m, cReadBlock& block, cFile& file, cMemPool* pool, int textures)
{
    if (!m.eHeightmapMtl::Read(file, pool)) {
        return false;
    }
    for (int i = 0; i < textures; ++i) {
        m.m_textures[i].Read(block, pool);
    }
    if (!m.PlatformRead(file, pool)) {
        return false;
    }
    m.CreateData();
    return true;
}

} // namespace

#define SNOW_HEIGHTMAP_KIND_DEFINE(Class)                                                                              \
    void Class::AssignCopy(const cBase* source)                                                                        \
    {                                                                                                                  \
        if (const Class* other = dcast<const Class*>(source)) {                                                        \
            eColoredGeomMtl::operator=(*other);                                                                        \
        }                                                                                                              \
    }                                                                                                                  \
    void Class::Apply(const eCamera*, const eWorld*) const {}                                                          \
    void Class::Unapply() const {}                                                                                     \
    void Class::ApplyDynamic(const eCamera&, const eWorld*, const mOCS&, float, float, const mVec3&, float, int,       \
                             const eTexture*, unsigned int) const                                                      \
    {                                                                                                                  \
    }                                                                                                                  \
    bool Class::PlatformRead(cFile& file, cMemPool* pool)                                                              \
    {                                                                                                                  \
        return eReadMaterialPlatformBlock(file, pool) != cReadBlock::kBadVersion;                                      \
    }

SNOW_HEIGHTMAP_KIND_DEFINE(eStandardHeightmapMtl)
SNOW_HEIGHTMAP_KIND_DEFINE(eProjectedHeightmapMtl)
SNOW_HEIGHTMAP_KIND_DEFINE(eDynamicLightHeightmapMtl)

bool eStandardHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2,
                              [&](cReadBlock& block) { return ReadHeightmapKind(*this, block, file, pool, 1); });
}

bool eProjectedHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1,
                              [&](cReadBlock& block) { return ReadHeightmapKind(*this, block, file, pool, 2); });
}

eDynamicLightHeightmapMtl::eDynamicLightHeightmapMtl(cBase* owner) : eHeightmapMtl(owner)
{
    m_blendMode = kBlendModeAdditive;
    m_nFlags = kFlagNoDepthWrite;
}

bool eDynamicLightHeightmapMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1,
                              [&](cReadBlock& block) { return ReadHeightmapKind(*this, block, file, pool, 0); });
}
