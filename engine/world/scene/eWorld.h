#pragma once
// The spatial index of one map: rooms, room sets and what is filed in them. Only what the camera and the
// geometry base need exists so far: the room query, the lock, and the lists of geometry that no room
// holds. A world without rooms holds no point, so placement files every geometry as unplaced.

class eGeom;
class eRoom;
class eSound;
class mOCS;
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
    // Emitters still listed leave the list (they are not deleted).
    ~eWorld();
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

    // Puts an emitter at the head of the emitter list (through its two link words); nothing when
    // it is listed already.
    void AddSound(eSound* sound);
    // Takes an emitter out of the list; nothing when it is not listed.
    void RemoveSound(eSound* sound);
    // Lists in out (at most capacity) the emitters with resolvable sound data and a maximum distance
    // above 0 that some listener lies within; releases at once the channel of an emitter out of every
    // listener's range. Returns the count; without listeners nothing is reported or released.
    int CullSounds(int listenerCount, const mOCS* listeners, int capacity, eSound** out) const;

    // The head of the emitter list (null when empty).
    eSound* GetFirstSound() const { return m_pFirstSound; }

private:
    bool IsListed(const eSound* sound) const;

    mutable int m_nLockCount = 0;
    eSound* m_pFirstSound = nullptr;
};
