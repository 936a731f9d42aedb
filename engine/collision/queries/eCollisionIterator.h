#pragma once
// The walk of a collision query through the world: from the room that holds the query's reference point
// through the portals its volume passes (or, when no room holds the point, through every room set's room tree
// without portals), then the world's own geometry. In each room it reaches the static models, dynamic models
// and heightmaps whose bounding spheres meet the volume, and in each of those the pieces a query reports: the
// triangle lists of a mesh shape's box tree, the tiles of a heightmap's quadtree, and the convex colliders of a
// dynamic model. The policy (the template's first argument) supplies the volume, its tests and what becomes of
// a piece: cull policies file it in bins, cast policies test it exactly. Every room and geometry is handled at
// most once per walk (cull-id stamps), and a line-of-sight query stops at the points named below once it has
// its hit.
//
// A policy derives from eCollisionQuery and provides:
//   const mVec3& GetReferencePoint() const       the point that picks the start room and the portals' sides
//   void SetLocalToWorld(const mOCS&)            takes the volume into the frame of the shape walked next
//   mVolume::mContainment ContainsWorldBox(const mBox&) const, ContainsLocalBox(const mBox&) const,
//                         ContainsWorldSphere(const mSphere&) const
//   bool ContainsPortal(const ePortal&, bool reversed) const
//   void PreTraverse()
//   void HandleCollisionInfo(const eCollisionInfo&, bool isStatic)   what becomes of one piece
// and may say, with static constexpr bool kTestsTileBoxes = false, that heightmap tiles go to it without the
// test of their own height range (which exact tests do not need).

#include "core/containers/cStack.h"
#include "engine/collision/queries/eColliderAccess.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/queries/eWorldIterator.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/scene/eWorldList.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticModel.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "math/mSphere.h"
#include "math/mVolume.h"

// A mesh walk's boxes and triangles are scattered through their arrays and each test waits on its loads: they
// are asked for as soon as their indices are known, so that their fetches overlap. Indices outside the arrays are
// not fetched; nothing is read.
inline void PrefetchNodeBox(const eMeshShape* shape, int nodeIndex)
{
    if (nodeIndex >= 0 && nodeIndex < shape->m_nodes.GetSize()) {
        const int box = shape->m_nodes[nodeIndex].m_nBox;
        if (box < shape->m_boxes.GetSize()) {
            __builtin_prefetch(shape->m_boxes.GetData() + box);
        }
    }
}

// The boxes of a node's children, or the boxes and triangle records of a leaf's lists.
inline void PrefetchBelow(const eMeshShape* shape, const eMeshShapeNode& node)
{
    if (!node.IsLeaf()) {
        const int count = ((node.m_nWord & eMeshShapeNode::kChild0) != 0 ? 1 : 0) +
                          ((node.m_nWord & eMeshShapeNode::kChild1) != 0 ? 1 : 0) +
                          ((node.m_nWord & eMeshShapeNode::kChild2) != 0 ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            PrefetchNodeBox(shape, node.GetIndex() + i);
        }
        return;
    }
    const int listCount = shape->m_triLists.GetSize();
    const int boxCount = shape->m_boxes.GetSize();
    const int triangleCount = shape->m_triangles.GetSize();
    for (int i = node.GetIndex(); i < listCount; ++i) {
        const eMeshShapeTriList& list = shape->m_triLists[i];
        if (list.m_nBox < boxCount) {
            __builtin_prefetch(shape->m_boxes.GetData() + list.m_nBox);
        }
        if (list.m_nFirstTriangle < triangleCount) {
            __builtin_prefetch(shape->m_triangles.GetData() + list.m_nFirstTriangle);
        }
        if (list.IsLastInLeaf()) {
            break;
        }
    }
}

// A pending node of a mesh shape's box tree.
struct eMeshShapeCullStackElem
{
    int m_nNode;
    mVolume::mContainment m_containment;
};

// A pending cell of a heightmap's quadtree: its box in the heightmap's frame, its first tile's column and row,
// and how many tiles it spans along each axis (equal for the square cells of power-of-two grids).
struct eHeightmapShapeCullStackElem
{
    mBox m_box;
    int m_nX;
    int m_nY;
    int m_nSizeX;
    int m_nSizeY;
    mVolume::mContainment m_containment;
};

// Whether the policy tests each heightmap tile's own height range before the tile is reported.
template <class Policy> constexpr bool eTestsTileBoxes()
{
    if constexpr (requires { Policy::kTestsTileBoxes; }) {
        return Policy::kTestsTileBoxes;
    } else {
        return true;
    }
}

template <class Policy, int N> class eCollisionIterator : public Policy
{
public:
    using Policy::Policy;

    // The whole query; call the policy's PreTraverse first.
    void TraverseWorld();
    // A room, then the rooms its portals lead to that face the reference point and meet the volume.
    void TraversePortals(const eRoom* room, unsigned int cullId, const mVec3& point, cHandleT<eRoom> parent);
    // The collision geometry filed in one room, then its own static model.
    void TraverseRoom(const eRoom* room, unsigned int cullId);
    void TraverseStaticModel(const eGeom* geom, unsigned int cullId, mVolume::mContainment containment);
    void TraverseDynamicModel(const eGeom* geom, unsigned int cullId, mVolume::mContainment containment);
    void TraverseHeightmap(const eGeom* geom, unsigned int cullId, mVolume::mContainment containment);
    // The triangle lists of a mesh shape placed at the frame: those of the box tree's leaves whose boxes meet
    // the volume, or every one when the shape lies wholly inside it.
    void TraverseMeshShape(const eGeom* geom, const eMeshShape* shape, const mOCS& shapeToWorld,
                           mVolume::mContainment containment, unsigned short colliderIndex, bool isStatic);
    // The tiles of a heightmap placed at the frame whose boxes meet the volume.
    void TraverseHeightmapShape(const eGeom* geom, const eHeightmapTemplate* heightmapTemplate,
                                const eHeightmapShape* shape, const mOCS& shapeToWorld,
                                mVolume::mContainment containment);
    // Hands one piece to the policy.
    void ProcessCollisionInfo(const eGeom* geom, const eShape* shape, unsigned short surfaceIndex,
                              unsigned short subPartIndex, unsigned short colliderIndex, bool isStatic);
    // A line-of-sight query that has its hit.
    bool IsLOSHit() const
    {
        constexpr unsigned int kBoth = eCollisionQuery::kLineOfSight | eCollisionQuery::kHit;
        return (this->m_nFlags & kBoth) == kBoth;
    }

private:
    using GeomRoomRing = eRoomGeomLink::RoomRing;
    using GeomList = eWorldListT<eGeom, &eGeom::m_pPrevWorld, &eGeom::m_pNextWorld>;
    using RoomSetList = eWorldListT<eRoomSet, &eRoomSet::m_pPrevWorld, &eRoomSet::m_pNextWorld>;

    // One geometry of a room or of the world's own list: its bounding sphere against the volume, then the walk
    // for its exact class.
    void TraverseGeom(const eGeom* geom, unsigned int cullId);
    // The rooms of one room set's tree whose boxes meet the volume, entered without portals.
    void TraverseRoomTree(const eRoomAABBTree& tree, unsigned int cullId);
};

template <class Policy, int N> void eCollisionIterator<Policy, N>::TraverseWorld()
{
    eGeom::CleanNeedsUpdateList();
    const eWorld* world = this->m_pWorld;
    if (world == nullptr) {
        return;
    }
    // While locked the world neither files geometry nor moves it between rooms, whatever the walk brings up to
    // date; the lock is lowered on every way out.
    struct Lock
    {
        explicit Lock(const eWorld* w) : world(w) { world->LockWorld(true); }
        ~Lock() { world->LockWorld(false); }
        const eWorld* world;
    } lock(world);

    const unsigned int cullId = eWorld::GetNextCullId();
    const mVec3& point = this->GetReferencePoint();
    if (const eRoom* start = world->GetRoomFromPos(this->m_pStartRoom, point)) {
        TraversePortals(start, cullId, point, cHandleT<eRoom>());
        if (IsLOSHit()) {
            return;
        }
    } else {
        typename RoomSetList::Walk walk(world->m_pRoomSets);
        while (const eRoomSet* set = walk.Next()) {
            TraverseRoomTree(set->m_tree, cullId);
            if (IsLOSHit()) {
                return;
            }
        }
    }
    typename GeomList::Walk walk(world->m_pUnplacedGeom);
    while (const eGeom* geom = walk.Next()) {
        TraverseGeom(geom, cullId);
        if (IsLOSHit()) {
            return;
        }
    }
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::TraverseRoomTree(const eRoomAABBTree& tree, unsigned int cullId)
{
    const int nodeCount = tree.m_nodes.GetSize();
    const int roomCount = tree.m_rooms.GetSize();
    if (nodeCount == 0) {
        return;
    }
    // A push the stack has no room for is refused and leaves that subtree out: trees within the stack's depth
    // never meet it. Each node of a tree is popped once at most, so a count past the nodes means a loop.
    cStack<int, 32> stack;
    stack.Push(0);
    int index = 0;
    int pops = 0;
    while (stack.Pop(&index) && pops++ < nodeCount) {
        if (index < 0 || index >= nodeCount) {
            continue;
        }
        const eRoomTreeNode& node = tree.m_nodes[index];
        if (this->ContainsWorldBox(node.box) == mVolume::kApart) {
            continue;
        }
        if (node.IsInterior()) {
            // The second child is popped first.
            stack.Push(node.GetFirstChild());
            stack.Push(node.GetFirstChild() + 1);
            continue;
        }
        const int end = node.a + node.b < roomCount ? node.a + node.b : roomCount;
        for (int i = node.a; i < end; ++i) {
            const eRoom* room = tree.m_rooms[i].Get();
            if (room == nullptr || this->ContainsWorldBox(room->m_bounds) == mVolume::kApart) {
                continue;
            }
            TraverseRoom(room, cullId);
            if (IsLOSHit()) {
                return;
            }
        }
    }
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::TraversePortals(const eRoom* room, unsigned int cullId, const mVec3& point,
                                                    cHandleT<eRoom> parent)
{
    // A room already on the current portal path is not entered again.
    if (room->IsTraversing()) {
        return;
    }
    room->SetTraversing(true);
    TraverseRoom(room, cullId);
    // Portals only gate the walk: the rooms behind them meet the same volume. A room reached again along another
    // path has its geometry skipped by its stamp but its portals walked again.
    const cHandleT<eRoom> self(room);
    const int count = room->GetPortalCount();
    for (int i = 0; i < count; ++i) {
        const ePortal* portal = room->m_portals[i].Get();
        if (portal == nullptr) {
            continue;
        }
        const bool reversed = room->IsPortalReverse(i);
        if (!portal->IsFacing(point, reversed) || !this->ContainsPortal(*portal, reversed)) {
            continue;
        }
        const cHandleT<eRoom> next = portal->GetConnectedRoom(reversed);
        const eRoom* across = next.Get();
        if (across == nullptr) {
            continue;
        }
        // A child room is not left back into the parent it was entered from.
        if (room->IsChild() && next == parent) {
            continue;
        }
        if (room->HasChildren()) {
            parent = self;
        }
        TraversePortals(across, cullId, point, parent);
        if (IsLOSHit()) {
            break;
        }
    }
    room->SetTraversing(false);
}

template <class Policy, int N> void eCollisionIterator<Policy, N>::TraverseRoom(const eRoom* room, unsigned int cullId)
{
    if (this->GetLastCullId(room) == cullId) {
        return;
    }
    this->SetLastCullId(room, cullId);
    {
        typename GeomRoomRing::Walk walk(this->GetFirstRoomGeomLink(room));
        while (const eRoomGeomLink* link = walk.Next()) {
            TraverseGeom(link->m_pObject, cullId);
            if (IsLOSHit()) {
                return;
            }
        }
    }
    // The room's own static model lies in the room by definition: no sphere test and no collision flag.
    if (const eGeom* model = room->GetStaticModel()) {
        TraverseStaticModel(model, cullId, mVolume::kOverlapping);
    }
}

template <class Policy, int N> void eCollisionIterator<Policy, N>::TraverseGeom(const eGeom* geom, unsigned int cullId)
{
    if (geom == nullptr || (geom->GetGeomFlags() & eGeom::kGeomCollidable) == 0 ||
        this->GetLastCullId(geom) == cullId) {
        return;
    }
    // Reading the frame brings a geometry that waits for an update up to date first.
    const mSphere sphere(geom->GetLocalToWorld().origin, geom->GetRadius());
    const mVolume::mContainment containment = this->ContainsWorldSphere(sphere);
    if (containment == mVolume::kApart) {
        return;
    }
    // By exact class: subclasses of these are not collided.
    if (geom->IsExactlyA(eStaticModel::Type())) {
        TraverseStaticModel(geom, cullId, containment);
    } else if (eColliderAccess::IsModel(geom)) {
        TraverseDynamicModel(geom, cullId, containment);
    } else if (geom->IsExactlyA(eHeightmap::Type())) {
        TraverseHeightmap(geom, cullId, containment);
    }
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::TraverseStaticModel(const eGeom* geom, unsigned int cullId,
                                                        mVolume::mContainment containment)
{
    if ((this->m_nFlags & eCollisionQuery::kSkipStatic) != 0 || this->GetLastCullId(geom) == cullId) {
        return;
    }
    this->SetLastCullId(geom, cullId);
    const eMeshShape* shape = eCollisionQuery::GetStaticMeshShape(geom);
    if (shape == nullptr) {
        return;
    }
    TraverseMeshShape(geom, shape, geom->GetLocalToWorld(), containment, 0, true);
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::TraverseDynamicModel(const eGeom* geom, unsigned int cullId,
                                                         mVolume::mContainment containment)
{
    if ((this->m_nFlags & eCollisionQuery::kSkipDynamic) != 0 || this->GetLastCullId(geom) == cullId) {
        return;
    }
    this->SetLastCullId(geom, cullId);
    int skip = -1;
    const eDynamicGeom* dynamic = dcast<const eDynamicGeom*>(geom);
    if (dynamic != nullptr && this->m_ignore.IsGeomIgnored(dynamic, &skip)) {
        return;
    }
    const int count = eColliderAccess::s_pGetColliderCount(geom);
    for (int i = 0; i < count; ++i) {
        if (i == skip) {
            continue;
        }
        const eShape* shape = eColliderAccess::s_pGetCollider(geom, i);
        if (shape == nullptr) {
            continue;
        }
        const unsigned short collider = static_cast<unsigned short>(i);
        mOCS frame;
        if (shape->IsExactlyA(eMeshShape::Type())) {
            eColliderAccess::s_pGetColliderToWorld(geom, i, &frame);
            TraverseMeshShape(geom, static_cast<const eMeshShape*>(shape), frame, containment, collider, false);
        } else {
            // A convex collider is reported whole: the model's bounding sphere already decided.
            const unsigned short surface = eCollisionQuery::GetShapeSurfaceIndex(shape);
            if (!this->AcceptsSurface(geom->GetSurface(surface))) {
                continue;
            }
            eColliderAccess::s_pGetColliderToWorld(geom, i, &frame);
            this->SetLocalToWorld(frame);
            ProcessCollisionInfo(geom, shape, surface, 0, collider, false);
        }
        if (IsLOSHit()) {
            return;
        }
    }
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::TraverseHeightmap(const eGeom* geom, unsigned int cullId,
                                                      mVolume::mContainment containment)
{
    if ((this->m_nFlags & eCollisionQuery::kSkipStatic) != 0 || this->GetLastCullId(geom) == cullId) {
        return;
    }
    this->SetLastCullId(geom, cullId);
    const eHeightmapTemplate* heightmapTemplate = eCollisionQuery::GetHeightmapTemplate(geom);
    if (heightmapTemplate == nullptr || heightmapTemplate->m_pCollision == nullptr) {
        return;
    }
    TraverseHeightmapShape(geom, heightmapTemplate, heightmapTemplate->m_pCollision, geom->GetLocalToWorld(),
                           containment);
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::TraverseMeshShape(const eGeom* geom, const eMeshShape* shape,
                                                      const mOCS& shapeToWorld, mVolume::mContainment containment,
                                                      unsigned short colliderIndex, bool isStatic)
{
    this->SetLocalToWorld(shapeToWorld);
    const int listCount = shape->m_triLists.GetSize();
    const int boxCount = shape->m_boxes.GetSize();
    const int nodeCount = shape->m_nodes.GetSize();

    if (containment == mVolume::kInside) {
        // The whole shape lies inside the volume: every list on a surface that takes part, untested.
        for (int i = 0; i < listCount; ++i) {
            const eMeshShapeTriList& list = shape->m_triLists[i];
            if (this->AcceptsSurface(geom->GetSurface(list.m_nSurface))) {
                ProcessCollisionInfo(geom, shape, list.m_nSurface, static_cast<unsigned short>(i), colliderIndex,
                                     isStatic);
            }
        }
        return;
    }
    if (nodeCount == 0) {
        return;
    }

    // As for room trees: a refused push leaves that subtree out, and more pops than nodes means a loop.
    cStack<eMeshShapeCullStackElem, 32> stack;
    stack.Push({0, containment});
    eMeshShapeCullStackElem elem;
    int pops = 0;
    while (stack.Pop(&elem) && pops++ < nodeCount) {
        if (elem.m_nNode < 0 || elem.m_nNode >= nodeCount) {
            continue;
        }
        const eMeshShapeNode& node = shape->m_nodes[elem.m_nNode];
        // What a node that passes goes on to test is asked for while its own box is tested.
        PrefetchBelow(shape, node);
        mVolume::mContainment c = elem.m_containment;
        if (c != mVolume::kInside) {
            if (node.m_nBox >= boxCount) {
                continue;
            }
            c = this->ContainsLocalBox(shape->m_boxes[node.m_nBox]);
            if (c == mVolume::kApart) {
                continue;
            }
        }
        if (node.IsLeaf()) {
            for (int i = node.GetIndex(); i < listCount; ++i) {
                const eMeshShapeTriList& list = shape->m_triLists[i];
                if (this->AcceptsSurface(geom->GetSurface(list.m_nSurface))) {
                    mVolume::mContainment listContainment = c;
                    if (c != mVolume::kInside) {
                        listContainment = list.m_nBox < boxCount ? this->ContainsLocalBox(shape->m_boxes[list.m_nBox])
                                                                 : mVolume::kApart;
                    }
                    if (listContainment != mVolume::kApart) {
                        ProcessCollisionInfo(geom, shape, list.m_nSurface, static_cast<unsigned short>(i),
                                             colliderIndex, isStatic);
                        if (IsLOSHit()) {
                            return;
                        }
                    }
                }
                if (list.IsLastInLeaf()) {
                    break;
                }
            }
            continue;
        }
        // Up to three consecutive children; they are popped in reverse order.
        int child = node.GetIndex();
        if ((node.m_nWord & eMeshShapeNode::kChild0) != 0) {
            stack.Push({child++, c});
        }
        if ((node.m_nWord & eMeshShapeNode::kChild1) != 0) {
            stack.Push({child++, c});
        }
        if ((node.m_nWord & eMeshShapeNode::kChild2) != 0) {
            stack.Push({child, c});
        }
    }
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::TraverseHeightmapShape(const eGeom* geom,
                                                           const eHeightmapTemplate* heightmapTemplate,
                                                           const eHeightmapShape* shape, const mOCS& shapeToWorld,
                                                           mVolume::mContainment containment)
{
    this->SetLocalToWorld(shapeToWorld);
    const int n = heightmapTemplate->m_nTilesPerRow;
    const int tileCount = heightmapTemplate->GetTileCount();
    if (n <= 0) {
        return;
    }
    // Tile (x, y) starts at 4 s (x - n / 2) along x, likewise along y. For an odd n the grid reaches one tile
    // further on the far side than on the near one, so the root cell ends at the last tile's edge.
    const float tileSize = 4.0f * heightmapTemplate->m_fSpacing;
    const float lo = -tileSize * static_cast<float>(n / 2);
    const float hi = tileSize * static_cast<float>(n - n / 2);
    eHeightmapShapeCullStackElem root;
    root.m_box.min.Set(lo, lo, heightmapTemplate->m_fMinHeight);
    root.m_box.max.Set(hi, hi, heightmapTemplate->m_fMaxHeight);
    root.m_nX = 0;
    root.m_nY = 0;
    root.m_nSizeX = n;
    root.m_nSizeY = n;
    root.m_containment = containment;

    cStack<eHeightmapShapeCullStackElem, 64> stack;
    stack.Push(root);
    eHeightmapShapeCullStackElem cell;
    while (stack.Pop(&cell)) {
        mVolume::mContainment c = cell.m_containment;
        if (c != mVolume::kInside) {
            c = this->ContainsLocalBox(cell.m_box);
            if (c == mVolume::kApart) {
                continue;
            }
        }
        if (cell.m_nSizeX == 1 && cell.m_nSizeY == 1) {
            const int tile = cell.m_nX + cell.m_nY * n;
            if (tile >= tileCount) {
                continue;
            }
            const eHeightmapTile& record = heightmapTemplate->m_tiles[tile];
            if constexpr (eTestsTileBoxes<Policy>()) {
                // The tile's own height range is always tested, even under a wholly inside cell.
                mBox tileBox = cell.m_box;
                tileBox.min.z = record.m_fMinHeight;
                tileBox.max.z = record.m_fMaxHeight;
                if (this->ContainsLocalBox(tileBox) == mVolume::kApart) {
                    continue;
                }
            }
            if (!this->AcceptsSurface(record.m_surface)) {
                continue;
            }
            const unsigned short index = static_cast<unsigned short>(tile);
            ProcessCollisionInfo(geom, shape, index, index, 0, true);
            if (IsLOSHit()) {
                return;
            }
            continue;
        }
        // Each axis of more than one tile splits into h = size / 2 tiles and the size - h after them, so that
        // grids whose side is not a power of two reach every tile. Even sizes are cut at the cell's centre.
        struct Part
        {
            int first;
            int size;
            float min;
            float max;
        };
        auto split = [](int first, int size, float min, float max, Part* parts) {
            const int h = size / 2;
            if (h == 0) {
                parts[0] = {first, size, min, max};
                return 1;
            }
            const float cut = size == 2 * h ? (min + max) * 0.5f
                                            : min + (max - min) * static_cast<float>(h) / static_cast<float>(size);
            // The far part first: it is pushed first and popped last.
            parts[0] = {first + h, size - h, cut, max};
            parts[1] = {first, h, min, cut};
            return 2;
        };
        Part xs[2];
        Part ys[2];
        const int xCount = split(cell.m_nX, cell.m_nSizeX, cell.m_box.min.x, cell.m_box.max.x, xs);
        const int yCount = split(cell.m_nY, cell.m_nSizeY, cell.m_box.min.y, cell.m_box.max.y, ys);
        // Pushed (x + h, y + h), (x + h, y), (x, y + h), (x, y): the cell at (x, y) is visited first.
        for (int i = 0; i < xCount; ++i) {
            for (int j = 0; j < yCount; ++j) {
                eHeightmapShapeCullStackElem quarter;
                quarter.m_box = cell.m_box;
                quarter.m_box.min.x = xs[i].min;
                quarter.m_box.max.x = xs[i].max;
                quarter.m_box.min.y = ys[j].min;
                quarter.m_box.max.y = ys[j].max;
                quarter.m_nX = xs[i].first;
                quarter.m_nY = ys[j].first;
                quarter.m_nSizeX = xs[i].size;
                quarter.m_nSizeY = ys[j].size;
                quarter.m_containment = c;
                stack.Push(quarter);
            }
        }
    }
}

template <class Policy, int N>
void eCollisionIterator<Policy, N>::ProcessCollisionInfo(const eGeom* geom, const eShape* shape,
                                                         unsigned short surfaceIndex, unsigned short subPartIndex,
                                                         unsigned short colliderIndex, bool isStatic)
{
    eCollisionInfo info;
    info.m_pGeom = geom;
    info.m_pShape = shape;
    info.m_nSubPartIndex = subPartIndex;
    info.m_nColliderIndex = colliderIndex;
    info.m_nSurfaceIndex = surfaceIndex;
    this->HandleCollisionInfo(info, isStatic);
}
