#pragma once
// The spatial index of one map: rooms, room sets and what is filed in them. Only what the camera and the
// geometry base need exists so far: the room query, the lock, and the lists of geometry that no room
// holds. A world without rooms holds no point, so placement files every geometry as unplaced.

class eGeom;
class eRoom;
class mVec3;

class eWorld
{
public:
    // The three lists of geometry culled apart from rooms; world-bin geometry (flag 0x10) lives in bin 2.
    enum eWorldGeomBin
    {
        kGeomBin0 = 0,
        kGeomBin1 = 1,
        kGeomBin2 = 2,
        kGeomBinCount = 3,
    };

    eWorld() = default;
    eWorld(const eWorld&) = delete;
    eWorld& operator=(const eWorld&) = delete;

    // The room that holds p, searched from the hint room first; null when none does.
    eRoom* GetRoomFromPos(const eRoom* hint, const mVec3& p) const;

    // Nesting lock of the world's own traversals: while it is held, geometry leaves the lists alone.
    void LockWorld(bool lock) const { m_nLockCount += lock ? 1 : -1; }
    bool IsLocked() const { return m_nLockCount != 0; }

    // Appends to or removes from one of the geometry bins.
    void AddBinGeom(eGeom* geom, eWorldGeomBin bin);
    void RemoveBinGeom(eGeom* geom, eWorldGeomBin bin);
    // Re-files one geometry where its sphere now lies.
    void UpdateGeomLocation(eGeom* geom);

    // Head of the geometry filed in no room.
    eGeom* m_pUnplacedGeom = nullptr;
    eGeom* m_pGeomBins[kGeomBinCount] = {};

private:
    mutable int m_nLockCount = 0;
};
