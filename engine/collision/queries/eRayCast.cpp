/*
 * Runs one ray query through the world and reports whether it hit, with the query writing to
 * m_result.
 */
#include "engine/collision/queries/eRayCast.h"

#include "engine/collision/queries/eCastCollisionIterators.h"

eRayCast::IntersectHook eRayCast::s_pIntersectHook = nullptr;

bool eRayCast::Intersect(const eWorld* world, const eRoom* room)
{
    // Tested before the hook, so a zero-length ray never reaches it.
    if (m_ray.length == 0.0f) {
        return false;
    }
    if (s_pIntersectHook != nullptr) {
        // An installed hook replaces the whole query, so the flags and ignore list below are not
        // applied.
        return s_pIntersectHook(this, world, room);
    }
    const unsigned int flags =
        (m_bLineOfSight ? eCollisionQuery::kLineOfSight : 0u) | (m_bSkipNonSolid ? eCollisionQuery::kSkipNonSolid : 0u);
    eCollisionIterator<eRayCollisionIterator, 1> query(world, room, m_nCollisionMask, flags, m_ray, &m_result);
    // Each listed geometry goes with everything attached below it and all its colliders.
    for (int i = 0; i < m_nIgnoreCount && i < kMaxIgnoreGeoms; ++i) {
        query.m_ignore.Add(m_pIgnoreList[i], -1, true);
    }
    query.PreTraverse();
    query.TraverseWorld();
    return query.m_bHit;
}
