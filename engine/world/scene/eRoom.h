#pragma once
// One convex cell of a map: a box and a hull, the portals to its neighbours, what lies in it for good (a
// static model, fluid volumes, a light grid, collision surfaces and materials) and, while it is in the
// world, the rings of link records that file moving geometry and trigger volumes in it. A room may hold
// child rooms, found through its own box tree.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "engine/world/scene/eRoomAABBTree.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "math/mBox.h"
#include "math/mOCS.h"

#include <atomic>

class eBspTree;
class eCamera;
class eCameraBins;
class eFluidVolume;
class eGeom;
class eGeomTemplate;
class eMaterial;
class eRoomEnvironment;
class eRoomSet;
class ePortal;
class eVolume;
class eWorld;
class mFrustum;
class mSphere;

// A handle word that one thread stores while another reads it: each store and load is a single
// atomic 32-bit access.
template <class T> class eAtomicHandleT
{
public:
    eAtomicHandleT() = default;
    eAtomicHandleT(const eAtomicHandleT&) = delete;
    eAtomicHandleT& operator=(const eAtomicHandleT& other)
    {
        m_word.store(other.m_word.load(std::memory_order_acquire), std::memory_order_release);
        return *this;
    }
    eAtomicHandleT& operator=(const cHandle& handle)
    {
        m_word.store(handle.GetWord(), std::memory_order_release);
        return *this;
    }

    cHandleT<T> Handle() const { return cHandleT<T>(cHandle(m_word.load(std::memory_order_acquire))); }
    T* Get() const { return Handle().Get(); }
    unsigned int GetWord() const { return m_word.load(std::memory_order_acquire); }

private:
    std::atomic<unsigned int> m_word{0};
};

class eRoom : public cObject
{
    SNOW_TYPE(eRoom)
public:
    enum eRoomFlags : unsigned int
    {
        kRoomHasChildren = 0x1, // the child tree is searched
        kRoomIsChild = 0x2,     // a child of another room
    };
    // Bit 15 of a portal entry: the room lies behind the portal. Bits 0 to 14: which of this room's
    // portals culling may follow after entering through it.
    static constexpr unsigned short kPortalReverse = 0x8000;
    static constexpr unsigned short kPortalMask = 0x7FFF;
    // Camera culling follows portals 0 to 14 only.
    static constexpr int kCullPortalCount = 15;

    // Culls an environment's sky once per pass: (sky, cull id, camera, frustum, bins). Installed by the
    // sky's module; none at start.
    using SkyCullFunc = void (*)(const cObject* sky, unsigned int id, const eCamera& camera, const mFrustum& frustum,
                                 eCameraBins* bins);
    static SkyCullFunc s_pSkyCull;

    explicit eRoom(cBase* owner);
    // Frees what it owns: the static model, light grid and hull, then the arrays.
    ~eRoom() override;

    // cBase: room block versions 1 to 4 (see the format notes in the source), then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: creates, keeps or deletes the static model after its template and brings it to the room's
    // frame.
    void Reset(cMemPool* pool, bool) override;
    // cBase: copies every field; the copy owns copies of the hull, light grid and static model and keeps
    // its own filing (world, set, list links and rings).
    void AssignCopy(const cBase* source) override;
    // cBase: the cObject part, then the portals, the child rooms, the extra handle, the materials, the
    // surfaces, the environment and the static model's template.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Deletes the static model, the light grid and the hull.
    void Free();

    // ---- World ----

    // Connects the portals, joins the world's room list and brings the child rooms along. A room that
    // is already in a world stays as it is.
    void AddToWorld(eWorld* world, const eRoomSet* set);
    // Leaves the world, hands its filed objects back to it, tells the static model, and takes its child
    // rooms along.
    void RemoveFromWorld(eWorld* world);
    // Moves every geometry and volume filed here that is then filed nowhere to the world's unplaced lists.
    void MoveIntoWorld();
    // Whether the world's look-ups, floods and walks may answer this room: it is in no other world, and the
    // set it came through (which it keeps when it leaves) is on a world's list, not leaving or gone.
    bool IsPartOf(const eWorld* world) const;

    // The own environment; else, with fallback and in a world, the set's, else the world's default.
    eRoomEnvironment* GetEnvironment(bool fallback) const;
    // Whether p lies in one of the room's fluid volumes or in the hull of a moving fluid filed here.
    bool IsPointInFluidVolume(const mVec3& p) const;
    // Whether p is in the box (faces included) and in front of the hull (without a hull: the box decides).
    bool ContainsPoint(const mVec3& p) const;

    // ---- Filing ----

    // Files the geometry here and spreads it through the portals its sphere overlaps, counting rooms up
    // to 8 (8 also when the record pool is empty). A room is visited once per pass id.
    void BuildRoomGeomList(unsigned int id, eGeom* geom, const mSphere& sphere, cHandleT<eRoom> parent,
                           unsigned int* count);
    // The same for a volume, up to 4 and without the side test.
    void BuildRoomVolumeList(unsigned int id, eVolume* volume, const mSphere& sphere, cHandleT<eRoom> parent,
                             unsigned int* count);
    // Takes the object out of every room it is filed in, whichever room is asked; its room pointer stays.
    void ClearRoomGeomList(eGeom* geom);
    void ClearRoomVolumeList(eVolume* volume);

    // ---- Culling ----

    // Culls the filed geometry, the static model and the sky with one frustum.
    void Cull(unsigned int id, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins, int overrideCount,
              const cHandleT<eMaterial>* overrides, float opacity) const;
    // Culls the room and every room seen through its portals, each with the frustum the portals narrow.
    void CullPortals(unsigned int id, const eCamera& camera, eCameraBins* bins, const mFrustum& frustum,
                     const mVec3& eye, cHandleT<ePortal> entry, cHandleT<eRoom> parent, int overrideCount,
                     const cHandleT<eMaterial>* overrides, float opacity) const;

    // ---- Accessors ----

    bool HasChildren() const { return (m_nRoomFlags & kRoomHasChildren) != 0; }
    bool IsChild() const { return (m_nRoomFlags & kRoomIsChild) != 0; }
    eGeom* GetStaticModel() const { return m_pStaticModel; }
    void SetTraversing(bool traversing) const { m_bTraversing = traversing; }
    bool IsTraversing() const { return m_bTraversing; }
    // Entry i of the portal list; 0 past the end (a file may list fewer entries than portals).
    unsigned short GetPortalEntry(int i) const;
    bool IsPortalReverse(int i) const { return (GetPortalEntry(i) & kPortalReverse) != 0; }
    int GetPortalCount() const { return m_portals.GetSize(); }
    eWorld* GetWorld() const { return m_pWorld; }
    const eRoomSet* GetRoomSet() const { return m_pRoomSet; }

private:
    // MoveIntoWorld's work, into the given world.
    void HandBack(eWorld* world);

public:
    // ---- Fields, in order ----

    mOCS m_localToWorld;
    unsigned int m_nRoomFlags;
    // World space; containment includes the faces.
    mBox m_bounds;
    // Owned; the inside of the room is the front leaf.
    eBspTree* m_pHull;
    cArray<cHandleT<ePortal>> m_portals;
    cArray<unsigned short> m_portalEntries;
    // Read, copied and visited; nothing else uses it.
    cHandle m_extra;
    eRoomAABBTree m_childTree;
    // Owned, in world space.
    cBaseArrayT<eFluidVolume*> m_fluidVolumes;
    // Material and surface handles, read, copied and visited.
    cArray<cHandle> m_materials;
    cArray<cHandle> m_surfaces;
    // Not in the file: a copy or a room instance sets it, the latter on the loader thread.
    eAtomicHandleT<eRoomEnvironment> m_environment;
    cHandleT<eGeomTemplate> m_staticModelTemplate;
    // The last placement walk or sky cull that reached the room.
    mutable unsigned int m_nLastPassId;
    mutable bool m_bTraversing;
    const eRoomSet* m_pRoomSet;
    unsigned int m_nSpare;
    eWorld* m_pWorld;
    // Owned light grid (any class until light grids exist).
    cBase* m_pLightGrid;
    eRoom* m_pPrevWorld;
    eRoom* m_pNextWorld;
    eRoomGeomLink* m_pGeomLinks;
    eRoomVolumeLink* m_pVolumeLinks;
    // Owned instance of the static model template.
    eGeom* m_pStaticModel;
    // The game object that last gave the room its environment; written on the loader thread, not
    // copied.
    std::atomic<const cBase*> m_pInstance{nullptr};
};
