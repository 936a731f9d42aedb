#pragma once
// The records that file moving geometry and trigger volumes in rooms, and the two fixed pools they come
// from. A record files one object in one room and sits on two rings: the room's (all it holds) and the
// object's (all rooms it is filed in). Taking and returning a record is O(1), so filing never allocates.

#include "engine/world/scene/eWorldList.h"

class cMemPool;
class eGeom;
class eRoom;
class eVolume;

// One object filed in one room; on the manager's free ring (through the room-ring links) while unused.
template <class T> struct eRoomLinkT
{
    T* m_pObject;
    eRoom* m_pRoom;
    eRoomLinkT* m_pPrevInRoom;
    eRoomLinkT* m_pNextInRoom;
    eRoomLinkT* m_pPrevInObject;
    eRoomLinkT* m_pNextInObject;

    // A room's ring, and the object's ring.
    using RoomRing = eWorldListT<eRoomLinkT, &eRoomLinkT::m_pPrevInRoom, &eRoomLinkT::m_pNextInRoom>;
    using ObjectRing = eWorldListT<eRoomLinkT, &eRoomLinkT::m_pPrevInObject, &eRoomLinkT::m_pNextInObject>;
};

using eRoomGeomLink = eRoomLinkT<eGeom>;
using eRoomVolumeLink = eRoomLinkT<eVolume>;

// A fixed set of records allocated in one piece from a pool, zeroed and put on the free ring in array
// order. Records are taken from the head of the free ring and returned at its tail.
template <class T> class eRoomLinkMgrT
{
public:
    using Link = eRoomLinkT<T>;

    // count records from pool; none (every take fails) when the pool cannot hold them.
    eRoomLinkMgrT(cMemPool* pool, int count);
    // Frees the records through the pool that owns them.
    ~eRoomLinkMgrT();
    eRoomLinkMgrT(const eRoomLinkMgrT&) = delete;
    eRoomLinkMgrT& operator=(const eRoomLinkMgrT&) = delete;

    // The head of the free ring, unlinked and zeroed; null when every record is in use.
    Link* Take();
    // Puts a record that is on no ring back at the tail of the free ring, zeroed.
    void Return(Link* link);
    // Unlinks a record from its room's ring and its object's ring (each head moving on, or becoming null
    // when it was the last) and returns it.
    void Release(Link* link, Link*& roomHead, Link*& objectHead);

    int GetCount() const { return m_nCount; }
    // How many records are free (walks the free ring).
    int GetFreeCount() const;

private:
    Link* m_pLinks;
    Link* m_pFree;
    int m_nCount;
};

// 2,000 records of geometry in rooms.
class eRoomGeomLinkMgr : public eRoomLinkMgrT<eGeom>
{
public:
    static constexpr int kLinkCount = 2000;
    // Console bytes of the records' pool; raised by the platform's one budget factor for 8-byte pointers.
    static constexpr unsigned int kPoolBytes = 0xBC80;

    eRoomGeomLinkMgr();

    // Builds the pool and the manager once (engine start-up).
    static void Initialize();

    static eRoomGeomLinkMgr* s_pLinkMgr;
    // "GeomLinkManager".
    static cMemPool* s_linkPool;
};

// 200 records of volumes in rooms.
class eRoomVolumeLinkMgr : public eRoomLinkMgrT<eVolume>
{
public:
    static constexpr int kLinkCount = 200;
    static constexpr unsigned int kPoolBytes = 0x13C0;

    eRoomVolumeLinkMgr();

    static void Initialize();

    static eRoomVolumeLinkMgr* s_pLinkMgr;
    // "VolumeLinkManager".
    static cMemPool* s_linkPool;
};
