/*
 * Holds the hooks through which collision walks recognise and read dynamic models; IsModel demands
 * all four, so a caller it has answered true may call the accessors without testing them for null.
 */
#include "engine/collision/queries/eColliderAccess.h"

#include "engine/world/geometry/eGeom.h"

const cType* eColliderAccess::s_pModelType = nullptr;
int (*eColliderAccess::s_pGetColliderCount)(const eGeom*) = nullptr;
const eShape* (*eColliderAccess::s_pGetCollider)(const eGeom*, int) = nullptr;
void (*eColliderAccess::s_pGetColliderToWorld)(const eGeom*, int, mOCS*) = nullptr;

bool eColliderAccess::IsModel(const eGeom* geom)
{
    return s_pModelType != nullptr && s_pGetColliderCount != nullptr && s_pGetCollider != nullptr &&
           s_pGetColliderToWorld != nullptr && geom != nullptr && geom->IsExactlyA(s_pModelType);
}
