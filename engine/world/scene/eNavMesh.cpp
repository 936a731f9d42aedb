/*
 * Registers the eNavMesh resource type and copies its cObject part between instances.
 */
#include "engine/world/scene/eNavMesh.h"

SNOW_DEFINE_TYPE(eNavMesh, cObject, 196, "NavMeshes", "nav", 0x04)

void eNavMesh::AssignCopy(const cBase* source)
{
    if (const eNavMesh* other = dcast<const eNavMesh*>(source)) {
        cObject::operator=(*other);
    }
}
