#pragma once
// The spatial index of one map. It owns nothing: it keeps circular lists of what has been added to it
// (room sets, rooms, sound emitters, geometry and volumes that no room holds, three bins of geometry
// culled apart from rooms), keeps moving geometry and volumes filed in the rooms their spheres touch, and
// answers where a point lies, what a camera sees, which triggers a movement touches and which emitters
// the listeners hear. One process-wide cull id stamps every pass so that what is reached several times
// in one pass is handled once.

#include "core/memory/cPoolObject.h"
#include "core/objects/cHandle.h"

class cBase;
class eCamera;
class eCameraBins;
class eGeom;
class eMaterial;
class eRoom;
class eRoomEnvironment;
class eRoomSet;
class eSound;
class eVolume;
class mFrustum;
class mOCS;
class mSphere;
class mVec3;
struct eVolumeQuery;

// Made in the pool of the map that owns it.
class eWorld : public cPoolObject
{
public:
    // The three lists of geometry culled apart from rooms; world-bin geometry (flag 0x10) lives in bin 2,
    // weather in bin 1, decals in bin 2.
    enum eWorldGeomBin
    {
        kGeomBin0 = 0,
        kGeomBin1 = 1,
        kGeomBin2 = 2,
        kGeomBinCount = 3,
    };

    // A geometry is filed in fewer rooms than this, a volume in fewer than kVolumeRoomLimit.
    static constexpr unsigned int kGeomRoomLimit = 8;
    static constexpr unsigned int kVolumeRoomLimit = 4;
    // Added to a geometry's radius when it is placed, so that small moves keep its filing.
    static constexpr float kPlacementMargin = 2.0f;

    // Every list empty, unlocked, no default environment.
    eWorld();
    // Walks none of the lists: whoever added objects removes them first.
    ~eWorld();
    eWorld(const eWorld&) = delete;
    eWorld& operator=(const eWorld&) = delete;

    // ---- List upkeep ----

    void AddRoom(eRoom* room);
    void RemoveRoom(eRoom* room);
    void AddRoomSet(eRoomSet* set);
    void RemoveRoomSet(eRoomSet* set);
    // Appends to or removes from one of the geometry bins; no lock or flag test.
    void AddBinGeom(eGeom* geom, eWorldGeomBin bin);
    void RemoveBinGeom(eGeom* geom, eWorldGeomBin bin);
    // Files an active geometry as unplaced (bin 2 with the world-bin flag) without a room search; nothing
    // while locked or for a negative radius (0 is taken).
    void AddGeom(eGeom* geom, const mSphere& sphere);
    // Takes a geometry off whichever of the world's lists holds it, even while the world is locked; walks
    // under way step over it. For a geometry that is being destroyed.
    void UnlinkGeom(eGeom* geom);
    // Appends an enabled volume to the unplaced volumes when the radius is 0 or more; no lock test.
    void AddVolume(eVolume* volume, const mSphere& sphere);
    void RemoveVolume(eVolume* volume);

    // Nesting lock of the world's own traversals: while held, placement does nothing and geometry that
    // turns inactive leaves the lists alone.
    void LockWorld(bool lock) const { m_nLockCount += lock ? 1 : -1; }
    bool IsLocked() const { return m_nLockCount != 0; }

    // ---- Placement ----

    // Re-files one geometry in the rooms its placement sphere touches, or as unplaced.
    void UpdateGeomLocation(eGeom* geom);
    // The same for a volume, without margin or lock.
    void UpdateVolumeLocation(eVolume* volume);
    // Re-places everything unplaced (after a room set joined).
    void MoveIntoRooms();

    // ---- Queries ----

    // The counter's value, then adds 1; the first call in a process returns 1.
    static unsigned int GetNextCullId();
    // The room that holds p: the hint's child rooms, the hint, then each room set in the order added.
    eRoom* GetRoomFromPos(const eRoom* hint, const mVec3& p) const;
    // Whether p lies in a fluid of the room GetRoomFromPos finds.
    bool IsPointInFluidVolume(const eRoom* hint, const mVec3& p) const;
    // Fills the bins with what the camera sees from eye through frustum. The override materials (count
    // and handles) and the opacity go unchanged to every geometry; overrides also suppress the bins of
    // geometry and the camera effects.
    void Cull(const eCamera& camera, const mFrustum& frustum, const mVec3& eye, eCameraBins* bins, int overrideCount,
              const cHandleT<eMaterial>* overrides, float opacity) const;
    // Collects the volumes a movement enters, stays in or leaves into the query.
    void QueryVolumes(eVolumeQuery* query, const cBase* querier) const;

    // ---- Sounds ----

    // Appends an emitter (its enable bit turned on).
    void AddSound(eSound* sound);
    // Stops the emitter's channel at once when it holds one, then unlinks it.
    void RemoveSound(eSound* sound);
    // Writes the emitters any listener hears into out (at most capacity) and returns how many; stops the
    // channels of emitters no listener hears when listeners are given. Each emitter is visited once even
    // when a stop switches it off.
    int CullSounds(int listenerCount, const mOCS* listeners, int capacity, eSound** out) const;
    // The head of the emitter list (null when empty).
    eSound* GetFirstSound() const { return m_pSounds; }

    // ---- Helpers shared with rooms and trees ----

    // Sphere b against sphere a: 0 apart (or b's radius not positive), 1 overlapping, 2 b wholly in a.
    static int ClassifySphere(const mSphere& a, const mSphere& b);
    // The room that holds p when asked of room: a child room its tree finds, else the room itself when p is
    // in its box and hull; null when neither.
    static eRoom* FindHoldingRoom(const eRoom* room, const mVec3& p);
    // The world's test of one volume for a query: once per pass id, category, exclusive querier, bounding
    // sphere, then the volume sorts itself into the query.
    static void QueryVolume(eVolume* volume, eVolumeQuery* query, const cBase* querier, unsigned int id);

    // ---- Fields, in order ----

    // Geometry in the world but filed in no room.
    eGeom* m_pUnplacedGeom;
    eGeom* m_pGeomBins[kGeomBinCount];
    // Every room in the world, child rooms included.
    eRoom* m_pRooms;
    // In the order added: the search order of GetRoomFromPos.
    eRoomSet* m_pRoomSets;
    eSound* m_pSounds;
    eVolume* m_pUnplacedVolumes;
    // The last fallback of a room's environment; the map sets it.
    cHandleT<eRoomEnvironment> m_defaultEnvironment;

private:
    mutable int m_nLockCount;
};
