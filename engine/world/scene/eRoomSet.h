#pragma once
// The rooms a region adds to and removes from the world together: a box tree over its top-level rooms and
// the portals among them.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "engine/world/scene/eRoomAABBTree.h"

class ePortal;
class eRoomEnvironment;
class eWorld;

class eRoomSet : public cObject
{
    SNOW_TYPE(eRoomSet)
public:
    // A set read without its own portal list gathers at most this many from its rooms.
    static constexpr int kMaxGatheredPortals = 1024;

    explicit eRoomSet(cBase* owner);
    ~eRoomSet() override;

    // cBase: block versions 1 and 2: the cObject part, the room tree, and in version 2 the portals. A
    // version-1 set gathers its portals from its rooms, each once, in tree order.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cObject part, the tree, the portals and the environment. The copy keeps its own place
    // in the world's list.
    void AssignCopy(const cBase* source) override;
    // cBase: the cObject part, the tree's rooms, then the portals.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Joins the world's set list, adds the rooms, then re-places everything unplaced.
    void AddToWorld(eWorld* world);
    // Leaves the set list, then takes the rooms out: no look-up answers a room of a set that is leaving.
    void RemoveFromWorld(eWorld* world);
    // Whether the set is on a world's set list.
    bool IsInWorld() const { return m_pNextWorld != nullptr; }

    // ---- Fields, in order ----

    eRoomAABBTree m_tree;
    cArray<cHandleT<ePortal>> m_portals;
    eRoomSet* m_pPrevWorld;
    eRoomSet* m_pNextWorld;
    // Not in the file: the region that owns the set copies its own in.
    cHandleT<eRoomEnvironment> m_environment;
};
