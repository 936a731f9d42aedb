/*
 * Gives collision queries their common start and lookups: bins are emptied, surfaces filtered, and
 * a geometry's template followed to its collision data through type casts that are checked for
 * null along the way.
 */
#include "engine/collision/queries/eWorldIterator.h"

#include "engine/collision/queries/eCollisionCullBins.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModelTemplate.h"

eCollisionQuery::eCollisionQuery(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask,
                                 unsigned int flags, eCollisionCullBins* bins)
    : m_pWorld(world), m_pStartRoom(startRoom), m_nCollisionMask(collisionMask), m_nFlags(flags), m_pBins(bins)
{
    // Bins reused from an earlier query therefore carry nothing over into this one.
    if (m_pBins != nullptr) {
        m_pBins->Clear();
    }
}

bool eCollisionQuery::AcceptsSurface(cHandle surface) const
{
    const eSurface* s = dcast<const eSurface*>(surface.Get());
    // Masks 0x6 and 0x4 share a bit and pass; a query mask of 0 rejects every surface.
    if (s == nullptr || (s->m_nCollisionMask & m_nCollisionMask) == 0) {
        return false;
    }
    return (m_nFlags & kSkipNonSolid) == 0 || (s->m_nFlags & eSurface::kNonSolid) == 0;
}

const eMeshShape* eCollisionQuery::GetStaticMeshShape(const eGeom* geom)
{
    const eStaticModelTemplate* geomTemplate = dcast<const eStaticModelTemplate*>(geom->GetTemplate());
    const eStaticMesh* mesh = geomTemplate != nullptr ? geomTemplate->GetMesh() : nullptr;
    return mesh != nullptr ? dcast<const eMeshShape*>(mesh->m_pCollision) : nullptr;
}

const eHeightmapTemplate* eCollisionQuery::GetHeightmapTemplate(const eGeom* geom)
{
    return dcast<const eHeightmapTemplate*>(geom->GetTemplate());
}

unsigned short eCollisionQuery::GetShapeSurfaceIndex(const eShape* shape)
{
    // A surface word of 0x00030005 gives index 5.
    return static_cast<unsigned short>(shape->m_nSurfaceIndex & 0xFFFF);
}
