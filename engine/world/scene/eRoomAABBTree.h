#pragma once
// A box tree over rooms: the top-level rooms of a room set, or the child rooms of a room. Node 0 is the
// root; an interior node's children are two neighbouring nodes, a leaf lists a range of room handles.
// Every walk uses a fixed stack of 50 node indices; trees read from data are checked so that every walk
// stays within it and ends.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "math/mBox.h"

class cBase;
class eCamera;
class eCameraBins;
class eMaterial;
class eRoom;
class eRoomSet;
class eWorld;
class mFrustum;
class mVec3;
struct eVolumeQuery;

// One node: b with bit 15 set is interior (children at b & 0x7FFF and the one after it); otherwise the
// node is a leaf of b rooms from index a.
struct eRoomTreeNode
{
    static constexpr unsigned short kInterior = 0x8000;

    unsigned short a = 0;
    unsigned short b = 0;
    mBox box = mBox(mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));

    bool IsInterior() const { return (b & kInterior) != 0; }
    int GetFirstChild() const { return b & 0x7FFF; }
    // 28 bytes: a, b, the box's minimum and maximum.
    bool Read(cReadBlock& block);
};

class eRoomAABBTree
{
public:
    // The fixed depth of every walk's stack.
    static constexpr int kStackSize = 50;

    eRoomAABBTree() = default;
    // Nodes and room handles; the arrays are reused when the counts match.
    eRoomAABBTree& operator=(const eRoomAABBTree& other);
    eRoomAABBTree(const eRoomAABBTree&) = delete;

    // u32 node count, the nodes, u32 room count, the room handles. A tree whose walks could leave their
    // stack, loop, or reach past its arrays is refused and the tree is left empty.
    bool Read(cReadBlock& block);
    // Empties the tree.
    void RemoveAll();

    // The room that holds p: in the order of the walk (second child first, leaf rooms in array order),
    // a room's child rooms before the room itself. None when no room does.
    cHandleT<eRoom> Contains(const mVec3& p) const;
    // Culls every room whose box meets the frustum (child rooms are not descended into).
    void Cull(unsigned int id, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins, int overrideCount,
              const cHandleT<eMaterial>* overrides, float opacity) const;
    // Puts the volumes filed in the rooms whose nodes reach the query's sphere through the world's test.
    void QueryVolumes(unsigned int id, eVolumeQuery* query, const cBase* querier) const;
    // Each room joins or leaves the world, in the order of the room-handle array.
    void AddToWorld(eWorld* world, const eRoomSet* set) const;
    void RemoveFromWorld(eWorld* world) const;

    // Whether every walk stays within its stack and the arrays and ends.
    bool IsWellFormed() const;

    // Contains, at a nesting depth of child trees (a room's tree may name rooms whose trees name others).
    // With a world, only rooms that are part of it answer (a room that is leaving, or has left, is passed
    // over with its child rooms).
    cHandleT<eRoom> Contains(const mVec3& p, int nesting, const eWorld* world = nullptr) const;

    cArray<eRoomTreeNode> m_nodes;
    cArray<cHandleT<eRoom>> m_rooms;
};
