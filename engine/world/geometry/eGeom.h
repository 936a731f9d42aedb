#pragma once
// Base of everything placed in the world: the world frame, the bounds, the shared template, the flag
// byte that drives placement, collision and scaling, and the links through which the world and its rooms
// file it. A geometry whose frame changes waits on one global needs-update ring until the ring is drained
// (before every cull and collision traversal) or its frame is read.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "math/mOCS.h"
#include "math/mSphere.h"

class eCamera;
class eCameraBins;
class eCollisionInfo;
class eContactCollector;
class eDrawInfo;
class eGeomTemplate;
class eMaterial;
class eRoom;
class eWorld;
class mCollideHit;
class mCollideInfo;
class mFrustum;
class mRay;
template <class T> struct eRoomLinkT;

class eGeom : public cBase
{
    SNOW_TYPE(eGeom)
public:
    enum eGeomFlags : unsigned int
    {
        kGeomActive = 0x01,        // takes part in the world
        kGeomCollidable = 0x02,    // world collision queries test it
        kGeomNeedsUpdate = 0x04,   // the frame or radius changed: re-place before culling or colliding
        kGeomCameraCentred = 0x08, // drawn at the camera's position
        kGeomWorldBin = 0x10,      // kept in the world's bin 2 instead of rooms
        kGeomScaleX = 0x20,
        kGeomScaleY = 0x40,
        kGeomScaleZ = 0x80,
    };

    // Identity frame, unplaced, no template, world or room, off the ring, radius -1, scale 1, flags 0xE0.
    explicit eGeom(cBase* owner);
    // Leaves the ring, its rooms and the world's lists (also while the world is locked and walking them).
    ~eGeom() override;
    // Copies the frame, bounds, template, flags and stamps. The copy keeps its own filing (world, room,
    // list, ring and room links and placement sphere): sharing the source's would let either one's removal
    // unlink the other's neighbours.
    eGeom& operator=(const eGeom& other);

    // cBase: one block of version 1 with no fields of its own.
    bool Read(cFile& file, cMemPool* pool) override;

    // Turns flag bits on and off, queuing, placing or removing the geometry as bit 0x01 and 0x04 change.
    // Every flag change goes through here.
    virtual void SetGeomFlagsOnOff(unsigned int on, unsigned int off);
    // Collision slots, answered by geometry with a collision shape; none here.
    virtual bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const;
    virtual bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const;
    virtual int GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                 const mCollideInfo* moves, eContactCollector* collector) const;
    virtual int GetEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                 eContactCollector* collector) const;
    // The four slots answered by the collision shape the query names (info's shape, placed by the query), as
    // geometry with shapes of its own answers them; false or 0 without a shape.
    static bool ShapeCastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit);
    static bool ShapeCastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit);
    static int ShapeSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  const mCollideInfo* moves, eContactCollector* collector);
    static int ShapeEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  eContactCollector* collector);
    // Adds draw records for the camera: cull id of the pass, camera, frustum, bins, the mask of planes
    // already passed, override materials (count and handles) and opacity.
    virtual void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
                      unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
                      float opacity) const = 0;
    // Draws one record this geometry added.
    virtual void Draw(const eDrawInfo& info) const = 0;
    // The surface of a sub-object; none here.
    virtual cHandle GetSurface(int index) const;
    // Moves the geometry to a world frame; it is re-placed later.
    virtual void ApplyLocalToWorld(const mOCS& frame);
    // Brings the geometry up to date: leaves the ring and, active in a world, is re-filed there.
    virtual void UpdateLocalToWorld();
    // Told when it joined or left a world; nothing here.
    virtual void OnAddedToWorld();
    virtual void OnRemovedFromWorld();

    // The world frame, recomputed first when it is out of date.
    const mOCS& GetLocalToWorld() const;
    // The world bounding radius: radius x scale.
    float GetRadius() const { return m_fRadius * m_fScale; }
    unsigned int GetGeomFlags() const { return m_nGeomFlags; }
    eGeomTemplate* GetTemplate() const { return m_pTemplate; }
    // Points the geometry at the handle's template (null when it does not resolve); with reset, then
    // resets it in the pool that owns it.
    void SetTemplate(cHandleT<eGeomTemplate> handle, bool reset);

    // Brings every queued geometry up to date.
    static void CleanNeedsUpdateList();
    // Whether the geometry is on the needs-update ring.
    bool IsQueued() const { return m_pPrevUpdate != nullptr && m_pNextUpdate != nullptr; }
    // Inserts the geometry at the tail of the needs-update ring when it belongs to a world and is not queued yet.
    void Queue();

    // Circular world lists linked through the geometry's world-list links: appending inserts before the
    // head (at the tail) and leaves a geometry already on a list where it is; removing a geometry that is
    // on no list does nothing.
    static void AppendToList(eGeom*& head, eGeom* geom);
    static void RemoveFromList(eGeom*& head, eGeom* geom);
    // Whether the geometry is on one of its world's lists.
    bool IsListed() const { return m_pPrevWorld != nullptr && m_pNextWorld != nullptr; }
    // Marks the geometry as reached by a cull pass: false when that pass reached it already (a geometry
    // filed in several rooms is culled once).
    bool TakeCull(unsigned int cullId) const
    {
        if (m_nLastCullId == cullId) {
            return false;
        }
        m_nLastCullId = cullId;
        return true;
    }

    // The head of the needs-update ring; null when it is empty.
    static eGeom* s_pFirstUpdate;

    // Fields, in order. The world and its rooms read and write the filing fields directly.
    mOCS m_localToWorld;
    // The sphere with which the world last placed the geometry; a negative radius: not placed.
    mSphere m_placement;
    eGeomTemplate* m_pTemplate;
    eWorld* m_pWorld;
    // The room whose link lists hold the geometry; null when it is filed in no room.
    eRoom* m_pRoom;
    eGeom* m_pPrevWorld;
    eGeom* m_pNextWorld;
    // Bounding radius in local units; 0 or below: no extent.
    float m_fRadius;
    float m_fScale;
    // Head of the room-link records that file the geometry in rooms.
    eRoomLinkT<eGeom>* m_pRoomLinks;
    eGeom* m_pPrevUpdate;
    eGeom* m_pNextUpdate;
    // The last cull or collision pass that reached the geometry; a pass marks it through const paths.
    mutable unsigned int m_nLastCullId;
    unsigned char m_nGeomFlags;
    // Which camera bins take the geometry.
    unsigned char m_nCullFlags;

protected:
    void Unqueue();
    // Takes the geometry out of its rooms or its world list.
    void Unfile();
};
