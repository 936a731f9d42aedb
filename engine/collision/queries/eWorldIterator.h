#pragma once
// What every walk of the world's collision geometry shares: the stamps that mark rooms and geometry as visited
// in one walk (eWorldIterator), and the head of a collision query (eCollisionQuery): the world, what to leave
// out, where to start, which surfaces take part, the query flags and the bins that cull queries fill.

#include "core/objects/cHandle.h"
#include "engine/collision/queries/eCollisionIgnore.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eRoom.h"

class eCollisionCullBins;
class eHeightmapTemplate;
class eMeshShape;
class eShape;
class eWorld;

// Reads and writes the stamps a walk leaves in rooms and geometry: a room or geometry counts as visited in a
// walk exactly when its stamp equals the walk's cull id.
class eWorldIterator
{
public:
    static unsigned int GetLastCullId(const eGeom* geom) { return geom->m_nLastCullId; }
    // Stamps are bookkeeping of the walks, not state of the geometry, so const geometry takes them.
    static void SetLastCullId(const eGeom* geom, unsigned int id) { geom->m_nLastCullId = id; }
    static unsigned int GetLastCullId(const eRoom* room) { return room->m_nLastPassId; }
    static void SetLastCullId(const eRoom* room, unsigned int id) { room->m_nLastPassId = id; }
    // The first link of the room's circular list of filed geometry; null when it holds none.
    static eRoomGeomLink* GetFirstRoomGeomLink(const eRoom* room) { return room->m_pGeomLinks; }
};

class eCollisionQuery : public eWorldIterator
{
public:
    enum eQueryFlags : unsigned int
    {
        kSkipStatic = 0x01,   // static models (a room's own too) and heightmaps
        kSkipDynamic = 0x02,  // dynamic models
        kSkipNonSolid = 0x04, // surfaces whose flag word has bit 0 set
        kLineOfSight = 0x08,  // stop at the first hit (casts only)
        kHit = 0x10,          // a hit was recorded (casts only)
    };

    // An empty ignore list; the bins, when given, are emptied.
    eCollisionQuery(const eWorld* world, const eRoom* startRoom, unsigned int collisionMask, unsigned int flags,
                    eCollisionCullBins* bins);

    // Whether a surface takes part: it resolves, shares a bit with the collision mask and, with kSkipNonSolid,
    // is solid.
    bool AcceptsSurface(cHandle surface) const;
    // The collision mesh that a static model's template names through its mesh; null when any link is
    // missing or stale.
    static const eMeshShape* GetStaticMeshShape(const eGeom* geom);
    // A heightmap's template; null when it has none.
    static const eHeightmapTemplate* GetHeightmapTemplate(const eGeom* geom);
    // The shape's surface index: the low 16 bits of its surface word.
    static unsigned short GetShapeSurfaceIndex(const eShape* shape);

    // Fields, in order.
    const eWorld* m_pWorld;
    eCollisionIgnore m_ignore;
    const eRoom* m_pStartRoom;
    unsigned int m_nCollisionMask;
    unsigned int m_nFlags;
    eCollisionCullBins* m_pBins;
};
