#pragma once
// A trigger shape the world files in rooms like geometry, and the record in which a movement collects the
// volumes it touches. Only what the world's filing and queries use is here so far: the shape's own tests
// come with the triggers' work, and until then every candidate that passes the world's checks is listed
// as inside.

#include "core/objects/cBase.h"
#include "math/mOCS.h"
#include "math/mRay.h"
#include "math/mSphere.h"
#include "math/mVec3.h"

class eRoom;
class eWorld;
template <class T> struct eRoomLinkT;
struct eVolumeQuery;

class eVolume : public cBase
{
    SNOW_TYPE(eVolume)
public:
    enum eVolumeFlags : unsigned int
    {
        kVolumeEnabled = 0x01, // takes part in the world
    };

    // Quad of radius 0.7071 and size (1, 1, 0) at the identity frame, disabled, in no world.
    explicit eVolume(cBase* owner);
    // Leaves its rooms or the world's unplaced list.
    ~eVolume() override;
    // Every field after the owner, as stored; the copy is not re-filed.
    eVolume& operator=(const eVolume& other);

    // cBase: operator= from another volume.
    void AssignCopy(const cBase* source) override;

    // Turns flag bits on and off: enabling files the volume, disabling takes it out of rooms and lists.
    void SetVolumeFlagsOnOff(unsigned int on, unsigned int off);
    // Moves the volume and re-files it.
    void SetLocalToWorld(const mOCS& frame);
    // Re-files the volume in its world.
    void UpdateLocalToWorld();
    const mOCS& GetLocalToWorld() const { return m_localToWorld; }
    unsigned int GetVolumeFlags() const { return m_nVolumeFlags; }
    float GetRadius() const { return m_fRadius; }
    // Sorts the volume into the query's lists; for now every candidate is listed as inside.
    void QueryVolumeType(eVolumeQuery* query) const;

    // ---- Fields, in order ----

    int m_nShape;
    float m_fRadius;
    mVec3 m_size;
    eWorld* m_pWorld;
    // The room whose volume ring holds it; null when unplaced.
    eRoom* m_pRoom;
    mOCS m_localToWorld;
    // When set, only queries made for this object report the volume.
    const cBase* m_pExclusiveQuerier;
    unsigned char m_nVolumeFlags;
    unsigned char m_nCategory;
    eVolume* m_pPrevWorld;
    eVolume* m_pNextWorld;
    eRoomLinkT<eVolume>* m_pRoomLinks;
    unsigned int m_nLastQueryId;
};

// What a movement touches, filled by the querier and sorted by the volumes.
struct eVolumeQuery
{
    static constexpr int kMaxVolumes = 32;

    mVec3 m_from;
    mVec3 m_to;
    unsigned int m_nQueryFlags = 0;
    unsigned int m_nCategoryMask = 0;
    // Around the whole movement.
    mSphere m_bounds;
    mRay m_ray;
    int m_nEnterCount = 0;
    int m_nInsideCount = 0;
    int m_nExitCount = 0;
    eVolume* m_enter[kMaxVolumes] = {};
    eVolume* m_inside[kMaxVolumes] = {};
    eVolume* m_exit[kMaxVolumes] = {};
    // When set, only this volume is tested.
    eVolume* m_pSingleVolume = nullptr;

    // A query for the movement from -> to with the bounding sphere and ray the movement gives.
    void Set(const mVec3& from, const mVec3& to, unsigned int categoryMask);
};
