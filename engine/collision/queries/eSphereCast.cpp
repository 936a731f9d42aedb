/*
 * Sweeps a sphere through the world in one of two ways. In cast mode one iterator walks the world
 * and writes the hit straight into the result. Otherwise a first walk gathers nearby geometry into
 * bins, and a sliding handler then works from those bins while its callback fills the result.
 */
#include "engine/collision/queries/eSphereCast.h"

#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/handlers/eSweptSphereCollisionHandler.h"
#include "engine/collision/queries/eCastCollisionIterators.h"
#include "engine/collision/queries/eCullCollisionIterators.h"
#include "engine/collision/surface/eSurface.h"

eSphereCast::eSphereCast(unsigned int collisionMask, const mVec3& start, const mVec3& end, float radius, int mode)
    : eSweptTest(collisionMask), m_nMode(mode), m_start(start), m_end(end), m_fRadius(radius)
{
    Derive();
}

// Intersect takes the path from the sweep but the radius from its own field, so new end points
// have no effect until this has run.
void eSphereCast::Derive()
{
    m_sphere = mSphere(m_start, m_fRadius);
    m_sweep.Set(m_start, m_end);
}

bool eSphereCast::Intersect(const eWorld* world, const eRoom* room)
{
    if (m_fRadius == 0.0f || m_sweep.length == 0.0f) {
        return false;
    }
    // Cast mode always looks for the nearest hit: never line of sight.
    const unsigned int flags = m_bSkipNonSolid ? eCollisionQuery::kSkipNonSolid : 0u;
    if (m_nMode == kCast) {
        const mRay path(m_sweep.start, m_sweep.dir, m_sweep.length);
        eCollisionIterator<eSphereCollisionIterator, 1> query(world, room, m_nCollisionMask, flags, path, m_fRadius,
                                                              &m_result);
        // The count is a public field, so the array's size bounds the loop as well.
        for (int i = 0; i < m_nIgnoreCount && i < kMaxIgnoreGeoms; ++i) {
            query.m_ignore.Add(m_pIgnoreList[i], -1, true);
        }
        query.PreTraverse();
        query.TraverseWorld();
        return query.m_bHit;
    }

    // Everything the sweep can touch lies in the sphere about its start that reaches its end.
    eCollisionCullBins bins;
    {
        // With radius 0.5 and a sweep of 4 the cull radius is 4.5.
        const mSphere cull(m_sweep.start, m_fRadius + m_sweep.length);
        eCollisionIterator<eSphereCullCollisionIterator, 0> query(world, room, m_nCollisionMask, flags, &bins, cull);
        for (int i = 0; i < m_nIgnoreCount && i < kMaxIgnoreGeoms; ++i) {
            query.m_ignore.Add(m_pIgnoreList[i], -1, true);
        }
        query.PreTraverse();
        query.TraverseWorld();
    }

    eSweptSphereCollisionHandler handler;
    handler.m_nFlags = eSweptVolumeCollisionHandler::kSlide;
    handler.m_pBins = &bins;
    handler.m_worldMove = m_sweep;
    handler.m_savedDirection = m_sweep.dir;
    handler.m_worldSphere = mSphere(m_sweep.start, m_fRadius);
    handler.m_pCallback = &eSphereCastContactCallback;
    handler.m_pUserData = &m_result;
    handler.m_bHit = false;
    handler.Run();
    // This must follow Run, because the callback leaves a contact point in the same field. If no
    // contact was reported, only the point changes and the other fields keep their earlier values.
    const mVec3& end = handler.m_worldMove.start;
    m_result.point.Set(end.x, end.y, end.z);
    return handler.m_bHit;
}

void eSphereCastContactCallback(eContactCollector*, void* result, eContact* contacts, int count)
{
    if (result == nullptr || contacts == nullptr || count < 1) {
        return;
    }
    eRayHit* hit = static_cast<eRayHit*>(result);
    const eContact& contact = contacts[0];
    hit->normal.Set(contact.normal.x, contact.normal.y, contact.normal.z);
    hit->point.Set(contact.point.x, contact.point.y, contact.point.z);
    hit->t = contact.param;
    hit->subPart = 0;
    hit->collider = contact.subObject;
    hit->geom = contact.geom;
    // A contact without a surface clears the handle, so none stays from an earlier pass.
    hit->surface = contact.surface != nullptr ? cHandleT<eSurface>(contact.surface) : cHandleT<eSurface>();
}
