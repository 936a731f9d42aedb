#pragma once
// A trigger shape the world files in rooms like geometry, and the record in which a movement collects the
// volumes it touches.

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
    enum eShape : int
    {
        kSphere = 0,
        kBox = 1,
        kQuad = 2,
    };

    // Quad of radius 0.7071 and size (1, 1, 0) at the identity frame, disabled, in no world.
    explicit eVolume(cBase* owner);
    // Leaves its rooms or the world's unplaced list.
    ~eVolume() override;
    // Every field after the owner, except where the source is filed: the copy starts unfiled (a volume
    // that was filed leaves its rooms or list first), so destroying or disabling it never unlinks the
    // source's neighbours. It is not re-filed.
    eVolume& operator=(const eVolume& other);

    // cBase: block version 1: shape, radius, size, position and the three basis rows; another version is
    // skipped and leaves the volume as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another volume.
    void AssignCopy(const cBase* source) override;

    // Turns flag bits on and off: enabling files the volume, disabling takes it out of rooms and lists.
    void SetVolumeFlagsOnOff(unsigned int on, unsigned int off);
    // Moves the volume and re-files it.
    void SetLocalToWorld(const mOCS& frame);
    // Re-files the volume in its world.
    void UpdateLocalToWorld();
    // Leaves its rooms or, when in none, the world's unplaced list.
    void Unfile();
    const mOCS& GetLocalToWorld() const { return m_localToWorld; }
    unsigned int GetVolumeFlags() const { return m_nVolumeFlags; }
    float GetRadius() const { return m_fRadius; }
    // Sorts the volume into the query's enter, inside and exit lists by which of the two positions it
    // holds; a movement through a sphere or box that holds neither is both entered and exited.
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

    enum eQueryFlags : unsigned int
    {
        kReportInsideAsEnter = 0x1, // a volume holding both positions is entered too
        kReportInsideAsExit = 0x2,  // a volume holding both positions is exited instead of inside
    };

    // A query for the movement from -> to with the bounding sphere and ray the movement gives.
    void Set(const mVec3& from, const mVec3& to, unsigned int categoryMask);
};
