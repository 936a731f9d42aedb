/*
 * Copies and loads the fade distance that dynamic geometries read from their template when
 * computing opacity.
 */
#include "engine/world/geometry/eDynamicGeomTemplate.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(eDynamicGeomTemplate, eGeomTemplate, 34)

eDynamicGeomTemplate::eDynamicGeomTemplate(cBase* owner) : eGeomTemplate(owner) {}

eDynamicGeomTemplate& eDynamicGeomTemplate::operator=(const eDynamicGeomTemplate& other)
{
    cObject::operator=(other);
    m_fFadeDistance = other.m_fFadeDistance;
    return *this;
}

bool eDynamicGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    // Read into a local first, so a wrong version or failed read leaves the current fade distance
    // unchanged.
    float fade = 0.0f;
    if (block.GetVersion() != 2 || !eGeomTemplate::Read(file, pool) || !block.Read(fade)) {
        block.Skip();
        return false;
    }
    m_fFadeDistance = fade;
    return block.Finish();
}
