/*
 * Registers the surface set and property table types and copies them through a checked cast, so a
 * source of another type leaves the destination unchanged.
 */
#include "engine/physics/eSurfaceSet.h"

SNOW_DEFINE_TYPE(eSurfaceSet, cObject, 59, "SurfaceSets", "ss", 0x05)
SNOW_DEFINE_TYPE(eSurfacePropertyTable, cObject, 696, "SurfaceProperties", "spt", 0x05)

void eSurfaceSet::AssignCopy(const cBase* source)
{
    if (const eSurfaceSet* other = dcast<const eSurfaceSet*>(source)) {
        cObject::operator=(*other);
        m_surfaces = other->m_surfaces;
    }
}

void eSurfacePropertyTable::AssignCopy(const cBase* source)
{
    if (const eSurfacePropertyTable* other = dcast<const eSurfacePropertyTable*>(source)) {
        // No more than the cObject part is copied.
        cObject::operator=(*other);
    }
}
