/*
 * Builds, copies and reads the two colours a model material adds to the geometry material.
 */
#include "engine/render/material/eModelMtl.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(eModelMtl, eGeomMtl, 19)

eModelMtl::eModelMtl(cBase* owner)
    : eGeomMtl(owner), m_color(0xFFFFFFFFu), m_ambientColor(0u), m_pAltVertexShader(nullptr)
{
}

eModelMtl& eModelMtl::operator=(const eModelMtl& other)
{
    eGeomMtl::operator=(other);
    m_color = other.m_color;
    m_ambientColor = other.m_ambientColor;
    // Only the pointer is copied, so both materials then refer to the same shader. Read leaves it
    // alone.
    m_pAltVertexShader = other.m_pAltVertexShader;
    return *this;
}

bool eModelMtl::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eGeomMtl>(this, pool, 1)) {
        return false;
    }
    unsigned int colour = 0;
    unsigned int ambient = 0;
    if (!block.Read(colour)) {
        block.Skip();
        return false;
    }
    // Stored before the ambient colour is read, so a failure there leaves the new colour beside
    // the old ambient.
    m_color = eColor(colour);
    if (!block.Read(ambient)) {
        block.Skip();
        return false;
    }
    m_ambientColor = eColor(ambient);
    return block.Finish();
}
