/*
 * Registers the ePath resource type and copies its cObject part between instances.
 */
#include "engine/world/scene/ePath.h"

SNOW_DEFINE_TYPE(ePath, cObject, 24, "Paths", "pth", 0)

void ePath::AssignCopy(const cBase* source)
{
    if (const ePath* other = dcast<const ePath*>(source)) {
        cObject::operator=(*other);
    }
}
