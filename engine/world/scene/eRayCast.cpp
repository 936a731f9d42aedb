/*
 * Screens out requests that cannot hit, then passes the rest to the installed function.
 */
#include "engine/world/scene/eRayCast.h"

eRayCast::IntersectFunc eRayCast::s_pIntersectFunc = nullptr;

bool eRayCast::Intersect(const eWorld* world, const eRoom* startRoom)
{
    if (m_fLength == 0.0f || s_pIntersectFunc == nullptr) {
        return false;
    }
    return s_pIntersectFunc(this, world, startRoom);
}
