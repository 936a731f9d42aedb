#include "engine/render/material/eMaterialFamily.h"

#include "engine/render/material/eMaterialRead.h"

SNOW_DEFINE_ABSTRACT_TYPE(eHeightmapMtl, eGeomMtl, 81)
SNOW_DEFINE_ABSTRACT_TYPE(eParticleSystemMtl, eGeomMtl, 50)
SNOW_DEFINE_ABSTRACT_TYPE(eGeomTrailMtl, eGeomMtl, 54)
SNOW_DEFINE_ABSTRACT_TYPE(eWeatherEffectMtl, eGeomMtl, 403)
SNOW_DEFINE_ABSTRACT_TYPE(eSpriteMtl, eMaterial, 63)

eColoredGeomMtl& eColoredGeomMtl::operator=(const eColoredGeomMtl& other)
{
    eGeomMtl::operator=(other);
    m_color = other.m_color;
    return *this;
}

bool eColoredGeomMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 1, [&](cReadBlock& block) {
        unsigned int colour = 0;
        if (!eGeomMtl::Read(file, pool) || !block.Read(colour)) {
            return false;
        }
        m_color = eColor(colour);
        return true;
    });
}

eSpriteMtl& eSpriteMtl::operator=(const eSpriteMtl& other)
{
    eMaterial::operator=(other);
    m_nFlags = other.m_nFlags;
    m_color = other.m_color;
    return *this;
}

bool eSpriteMtl::Read(cFile& file, cMemPool* pool)
{
    return eReadMaterialBlock(file, 2, [&](cReadBlock& block) {
        unsigned int colour = 0;
        if (!eMaterial::Read(file, pool) || !block.Read(m_nFlags) || !block.Read(colour)) {
            return false;
        }
        m_color = eColor(colour);
        return true;
    });
}
