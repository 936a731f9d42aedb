/*
 * Registers the ePoint resource type and copies its cObject part between instances.
 */
#include "engine/world/scene/ePoint.h"

SNOW_DEFINE_TYPE(ePoint, cObject, 67, "Points", "pnt", 0)

void ePoint::AssignCopy(const cBase* source)
{
    if (const ePoint* other = dcast<const ePoint*>(source)) {
        cObject::operator=(*other);
    }
}
