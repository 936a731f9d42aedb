/*
 * Builds small worlds for collision tests and stands in for the engine's dynamic model.
 * tCullModel::Install points the eColliderAccess hooks at three local functions that read a
 * model's collider vectors, and casts are passed on to the shape named in the collision info.
 * tCullScene makes rooms, portals, room sets and geometry, keeps raw pointers to them in per-kind
 * vectors and takes them apart in its destructor in dependency order. Box trees for mesh shapes
 * and for rooms are built by recursive builders into plain vectors, then copied into the engine
 * arrays. Records turns a cull bin into comparable tuples.
 */
#include "engine/collision/tests/CullTestSupport.h"

#include "engine/collision/queries/eColliderAccess.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "math/mCollide.h"
#include "math/mRay.h"

#include <algorithm>
#include <tuple>

SNOW_DEFINE_TYPE(tCullModel, eDynamicGeom, 748)

int tCullModel::s_frameRequests = 0;

namespace {

// The three hooks below cast without a check, so they may only be handed a tCullModel.
int ColliderCount(const eGeom* model)
{
    return static_cast<int>(static_cast<const tCullModel*>(model)->m_colliders.size());
}

const eShape* Collider(const eGeom* model, int index)
{
    return static_cast<const tCullModel*>(model)->m_colliders[static_cast<std::size_t>(index)];
}

// Frames are looked up by the collider's own index, so a test must fill m_colliders and
// m_colliderFrames in step. Each call is counted, which lets a test see how many frames a walk
// asked for.
void ColliderToWorld(const eGeom* model, int index, mOCS* frame)
{
    ++tCullModel::s_frameRequests;
    *frame = static_cast<const tCullModel*>(model)->m_colliderFrames[static_cast<std::size_t>(index)];
}

} // namespace

bool tCullModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    return info.m_pShape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

// The shape wants a sphere and a movement rather than a ray, so the ray is unpacked into both: the
// sphere sits at the ray's origin, and the end point is origin + dir * length. A ray from x = 1
// along +x with length 4 gives a move from 1 to 5.
bool tCullModel::CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const
{
    const mSphere sphere(ray.origin, radius);
    mCollideInfo move;
    move.start = ray.origin;
    move.end.AddScaled(ray.origin, ray.dir, ray.length);
    move.dir = ray.dir;
    move.length = ray.length;
    return info.m_pShape->CastSphere(sphere, move, info, &hit->point, &hit->normal, &hit->distance);
}

// The hooks are static, so one installation serves every scene at once until Uninstall. The frame
// counter starts again from zero here, while Uninstall leaves it alone and a test can still read
// it afterwards.
void tCullModel::Install()
{
    eColliderAccess::s_pModelType = Type();
    eColliderAccess::s_pGetColliderCount = &ColliderCount;
    eColliderAccess::s_pGetCollider = &Collider;
    eColliderAccess::s_pGetColliderToWorld = &ColliderToWorld;
    s_frameRequests = 0;
}

void tCullModel::Uninstall()
{
    eColliderAccess::s_pModelType = nullptr;
    eColliderAccess::s_pGetColliderCount = nullptr;
    eColliderAccess::s_pGetCollider = nullptr;
    eColliderAccess::s_pGetColliderToWorld = nullptr;
}

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

mBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return mBox(V(x0, y0, z0), V(x1, y1, z1));
}

// Starts from the identity so that the whole frame is defined before the rotation and the origin
// are written over it.
mOCS Frame(float x, float y, float z, float h, float p, float r)
{
    mOCS frame = mOCS::Identity();
    frame.SetHPR(h, p, r);
    frame.origin = V(x, y, z);
    return frame;
}

// ---- Mesh shapes ----

namespace {

// Working state of one tree build. The inputs are borrowed pointers that must outlive the build;
// nodes, boxes and lists grow as Build recurses and are copied into the shape at the end.
struct MeshBuilder
{
    const std::vector<mBox>* listBoxes;
    const std::vector<unsigned char>* surfaces;
    std::mt19937* random;
    int perLeaf;
    std::vector<eMeshShapeNode> nodes;
    std::vector<mBox> boxes;
    std::vector<eMeshShapeTriList> lists;

    // Needs at least one item, since the first box is the seed that the others extend.
    static mBox Union(const std::vector<mBox>& all, const std::vector<int>& items)
    {
        mBox box = all[static_cast<std::size_t>(items[0])];
        for (int i : items) {
            box.Extend(all[static_cast<std::size_t>(i)]);
        }
        return box;
    }

    // Boxes of nodes and lists share one array, and 16-bit indices point into it, so a test shape
    // must stay below 65536 boxes.
    unsigned short AddBox(const mBox& box)
    {
        boxes.push_back(box);
        return static_cast<unsigned short>(boxes.size() - 1);
    }

    // Fills the node at index, which must already exist, and recurses for its children. Items come
    // by value because each level sorts its own copy. Nodes are addressed by index throughout, as
    // a reference would dangle once a resize moves the vector. perLeaf must be at least 1, or a
    // split could produce an empty child and Union would have no box to start from.
    void Build(int index, std::vector<int> items)
    {
        const mBox box = Union(*listBoxes, items);
        nodes[static_cast<std::size_t>(index)].m_nBox = AddBox(box);
        if (static_cast<int>(items.size()) <= perLeaf) {
            // A leaf's word is the plain index of its first list, without child bits, which is
            // what tells it from an interior node. The leaf's lists follow one another from there,
            // and only the last carries the end flag.
            nodes[static_cast<std::size_t>(index)].m_nWord = static_cast<unsigned short>(lists.size());
            for (std::size_t k = 0; k < items.size(); ++k) {
                eMeshShapeTriList list;
                // Triangle counts cycle through 1, 2, 3 so that lists differ: five lists in a leaf
                // get 1, 2, 3, 1, 2, the fifth with the end flag added.
                list.m_nCountAndLast = static_cast<unsigned char>(1 + k % 3);
                if (k + 1 == items.size()) {
                    list.m_nCountAndLast |= eMeshShapeTriList::kLastInLeaf;
                }
                list.m_nSurface = (*surfaces)[static_cast<std::size_t>(items[k])];
                // The list's own position serves as its first triangle, giving every list a
                // distinct number. The builder makes no triangles to go with it.
                list.m_nFirstTriangle = static_cast<unsigned short>(lists.size());
                list.m_nBox = AddBox((*listBoxes)[static_cast<std::size_t>(items[k])]);
                lists.push_back(list);
            }
            return;
        }
        const mVec3 ext(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
        // Splits along the longest side of the box; on a tie x goes before y and y before z.
        const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
        // min + max is twice the centre, which orders the same as the centre. The stable sort
        // keeps boxes with equal centres in their incoming order, so the tree is repeatable for a
        // given generator state.
        std::stable_sort(items.begin(), items.end(), [this, axis](int a, int b) {
            const mBox& ba = (*listBoxes)[static_cast<std::size_t>(a)];
            const mBox& bb = (*listBoxes)[static_cast<std::size_t>(b)];
            return ba.min[axis] + ba.max[axis] < bb.min[axis] + bb.max[axis];
        });
        // With perLeaf 3, four to six lists split in two and seven or more in three. As more than
        // perLeaf items are present here, every child gets at least one.
        const int count = static_cast<int>(items.size()) > 2 * perLeaf ? 3 : 2;
        static constexpr unsigned short kTwo[3] = {eMeshShapeNode::kChild0 | eMeshShapeNode::kChild1,
                                                   eMeshShapeNode::kChild0 | eMeshShapeNode::kChild2,
                                                   eMeshShapeNode::kChild1 | eMeshShapeNode::kChild2};
        // Only two-child nodes draw from the generator. The chosen bits vary, but the children are
        // stored side by side whichever pair is picked.
        const unsigned short bits =
            count == 3 ? eMeshShapeNode::kChildMask : kTwo[std::uniform_int_distribution<int>(0, 2)(*random)];
        // All siblings are reserved before the first recursion, so they stay adjacent and deeper
        // nodes land behind them. The first child's index shares the word with the child bits and
        // must stay small enough not to run into them.
        const int first = static_cast<int>(nodes.size());
        nodes.resize(nodes.size() + static_cast<std::size_t>(count));
        nodes[static_cast<std::size_t>(index)].m_nWord = static_cast<unsigned short>(bits | first);
        const std::size_t n = items.size();
        for (int c = 0; c < count; ++c) {
            // Cuts the sorted items into nearly equal runs without gaps: seven items in three
            // children give the ranges 0-2, 2-4 and 4-7, the end excluded.
            const std::size_t from = n * static_cast<std::size_t>(c) / static_cast<std::size_t>(count);
            const std::size_t to = n * static_cast<std::size_t>(c + 1) / static_cast<std::size_t>(count);
            Build(first + c,
                  std::vector<int>(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(to)));
        }
    }
};

template <class T> void Fill(cArray<T>* array, const std::vector<T>& values)
{
    array->SetSize(static_cast<int>(values.size()), T());
    for (std::size_t i = 0; i < values.size(); ++i) {
        (*array)[static_cast<int>(i)] = values[i];
    }
}

} // namespace

// surfaces needs an entry for each list box, as both are read with the same index. Without any
// boxes the shape ends up with empty arrays and no root; otherwise the root is node 0.
void BuildMeshShape(eMeshShape* shape, const std::vector<mBox>& listBoxes, const std::vector<unsigned char>& surfaces,
                    std::mt19937* random, int perLeaf)
{
    MeshBuilder builder{&listBoxes, &surfaces, random, perLeaf, {}, {}, {}};
    if (!listBoxes.empty()) {
        builder.nodes.resize(1);
        std::vector<int> items(listBoxes.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i] = static_cast<int>(i);
        }
        builder.Build(0, items);
    }
    Fill(&shape->m_nodes, builder.nodes);
    Fill(&shape->m_boxes, builder.boxes);
    Fill(&shape->m_triLists, builder.lists);
}

// ---- Scene ----

tCullScene::tCullScene()
{
    // Static models find their surface sets by the set's type record.
    eSurfaceSet::Type();
}

// Everything is deleted in reverse order of creation where objects refer to each other. A model's
// template is therefore gone before the mesh and surface set it has handles to.
tCullScene::~tCullScene()
{
    // Geometry leaves its rooms and the world's list first, then what it names, then the rooms.
    for (auto it = m_geoms.rbegin(); it != m_geoms.rend(); ++it) {
        delete *it;
    }
    for (auto it = m_resources.rbegin(); it != m_resources.rend(); ++it) {
        delete *it;
    }
    for (eRoomSet* set : m_sets) {
        // The world must let go of the set before the set is deleted, or its list would hold a
        // dangling pointer.
        world.RemoveRoomSet(set);
        delete set;
    }
    for (eRoom* room : m_rooms) {
        delete room;
    }
    for (ePortal* portal : m_portals) {
        delete portal;
    }
}

eRoom* tCullScene::Room(const mBox& box)
{
    eRoom* room = new eRoom(nullptr);
    cManager::Add(room);
    room->m_bounds = box;
    m_rooms.push_back(room);
    return room;
}

// The normal is ex x ez: with ex = (1, 0, 0) and ez = (0, 0, 1) it is (0, -1, 0), so the front
// room lies towards -y. It has unit length only if the edges are unit vectors at right angles.
// Either room may be null, which leaves that side unconnected.
ePortal* tCullScene::Join(eRoom* front, eRoom* back, const mVec3& origin, const mVec3& ex, const mVec3& ez, float sizeX,
                          float sizeZ)
{
    ePortal* portal = new ePortal(nullptr);
    cManager::Add(portal);
    mVec3 n;
    n.Cross(ex, ez);
    n.w = 0.0f;
    portal->m_plane = mPlane(n, n.Dot(origin));
    portal->m_frame.origin = origin;
    portal->m_frame.right = ex;
    portal->m_frame.forward = n;
    portal->m_frame.up = ez;
    portal->m_fSizeX = sizeX;
    portal->m_fSizeZ = sizeZ;
    // Offsets along ex and ez, walked so that the corners run counter-clockwise seen from the
    // front: a 4 x 2 portal gives (0, 0), (4, 0), (4, 2), (0, 2).
    const float xs[4] = {0.0f, sizeX, sizeX, 0.0f};
    const float zs[4] = {0.0f, 0.0f, sizeZ, sizeZ};
    for (int i = 0; i < 4; ++i) {
        portal->m_corners[i] = V(origin.x + ex.x * xs[i] + ez.x * zs[i], origin.y + ex.y * xs[i] + ez.y * zs[i],
                                 origin.z + ex.z * xs[i] + ez.z * zs[i]);
    }
    m_portals.push_back(portal);
    // A room's portals and their entries are parallel arrays, so both grow by one together; the
    // fill value of SetSize becomes the new last element.
    auto list = [portal](eRoom* room, unsigned short entry) {
        const int n = room->m_portals.GetSize();
        room->m_portals.SetSize(n + 1, cHandleT<ePortal>(portal));
        room->m_portalEntries.SetSize(n + 1, entry);
    };
    if (front != nullptr) {
        portal->ConnectRoom(cHandleT<eRoom>(front), false);
        list(front, eRoom::kPortalMask);
    }
    if (back != nullptr) {
        portal->ConnectRoom(cHandleT<eRoom>(back), true);
        list(back, static_cast<unsigned short>(eRoom::kPortalMask | eRoom::kPortalReverse));
    }
    return portal;
}

namespace {

// Halves the rooms in the order given, without sorting them by position, so a test controls the
// tree's shape through its list. n rooms make 2n - 1 nodes: five split into two and three and end
// in nine nodes.
struct RoomTreeBuilder
{
    std::vector<eRoomTreeNode> nodes;
    std::vector<eRoom*> order;

    // The list must not be empty. A leaf stores the place of its room in order and a count of 1;
    // an interior node stores its first child's index with the interior flag, and the second child
    // follows directly.
    void Build(int index, std::vector<eRoom*> list)
    {
        mBox box = list[0]->m_bounds;
        for (const eRoom* room : list) {
            box.Extend(room->m_bounds);
        }
        nodes[static_cast<std::size_t>(index)].box = box;
        if (list.size() == 1) {
            nodes[static_cast<std::size_t>(index)].a = static_cast<unsigned short>(order.size());
            nodes[static_cast<std::size_t>(index)].b = 1;
            order.push_back(list[0]);
            return;
        }
        const std::size_t half = list.size() / 2;
        const int first = static_cast<int>(nodes.size());
        nodes.resize(nodes.size() + 2);
        nodes[static_cast<std::size_t>(index)].b = static_cast<unsigned short>(eRoomTreeNode::kInterior | first);
        Build(first, std::vector<eRoom*>(list.begin(), list.begin() + static_cast<long>(half)));
        Build(first + 1, std::vector<eRoom*>(list.begin() + static_cast<long>(half), list.end()));
    }
};

// Clears the tree first, so that an empty list leaves an empty tree instead of the previous one.
// Set and Adopt both build through here.
void BuildRoomTree(eRoomAABBTree* tree, const std::vector<eRoom*>& rooms)
{
    tree->RemoveAll();
    if (rooms.empty()) {
        return;
    }
    RoomTreeBuilder builder;
    builder.nodes.resize(1);
    builder.Build(0, rooms);
    tree->m_nodes.SetSize(static_cast<int>(builder.nodes.size()), eRoomTreeNode());
    for (std::size_t i = 0; i < builder.nodes.size(); ++i) {
        tree->m_nodes[static_cast<int>(i)] = builder.nodes[i];
    }
    tree->m_rooms.SetSize(static_cast<int>(builder.order.size()), cHandleT<eRoom>());
    for (std::size_t i = 0; i < builder.order.size(); ++i) {
        tree->m_rooms[static_cast<int>(i)] = cHandleT<eRoom>(builder.order[i]);
    }
}

} // namespace

eRoomSet* tCullScene::Set(const std::vector<eRoom*>& rooms)
{
    eRoomSet* set = new eRoomSet(nullptr);
    cManager::Add(set);
    BuildRoomTree(&set->m_tree, rooms);
    world.AddRoomSet(set);
    m_sets.push_back(set);
    return set;
}

// The children remain in the scene's own room list, so the destructor deletes them there; the
// parent's tree only has handles to them.
void tCullScene::Adopt(eRoom* parent, const std::vector<eRoom*>& children)
{
    BuildRoomTree(&parent->m_childTree, children);
    parent->m_nRoomFlags |= eRoom::kRoomHasChildren;
    for (eRoom* child : children) {
        child->m_nRoomFlags |= eRoom::kRoomIsChild;
    }
}

tSurface* tCullScene::Surface(unsigned int mask, unsigned int flags)
{
    tSurface* surface = new tSurface(nullptr);
    cManager::Add(surface);
    surface->m_nCollisionMask = mask;
    surface->m_nFlags = flags;
    m_resources.push_back(surface);
    return surface;
}

// Each room gets a link of its own that sits in two rings at once, the room's ring of geometry and
// the geometry's ring of rooms. That lets either side be walked to the other.
void tCullScene::File(eGeom* geom, const std::vector<eRoom*>& rooms)
{
    geom->m_pWorld = &world;
    if (rooms.empty()) {
        eGeom::AppendToList(world.m_pUnplacedGeom, geom);
        return;
    }
    for (eRoom* room : rooms) {
        eRoomGeomLink* link = eRoomGeomLinkMgr::s_pLinkMgr->Take();
        // A failed ASSERT_NE returns from the function at once, which is why File has to return
        // void. Rooms linked before that stay linked.
        ASSERT_NE(link, nullptr);
        link->m_pObject = geom;
        link->m_pRoom = room;
        eRoomGeomLink::RoomRing::Append(room->m_pGeomLinks, link);
        eRoomGeomLink::ObjectRing::Append(geom->m_pRoomLinks, link);
    }
    geom->m_pRoom = rooms[0];
}

// Shared by StaticModel and RoomModel; it neither places nor files the model and does not add it
// to m_geoms. A surface's position in the vector is its index in the set.
eStaticModel* tCullScene::MakeStaticModel(cBase* owner, const std::vector<tSurface*>& surfaces, eMeshShape** shape)
{
    eSurfaceSet* set = new eSurfaceSet(nullptr);
    cManager::Add(set);
    set->m_surfaces.SetSize(static_cast<int>(surfaces.size()), cHandleT<eSurface>());
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        set->m_surfaces[static_cast<int>(i)] = cHandleT<eSurface>(surfaces[i]);
    }
    eStaticMesh* mesh = new eStaticMesh(nullptr);
    cManager::Add(mesh);
    eMeshShape* meshShape = new eMeshShape(mesh);
    mesh->m_pCollision = meshShape;
    eStaticModelTemplate* geomTemplate = new eStaticModelTemplate(nullptr);
    geomTemplate->m_mesh = cHandleT<eStaticMesh>(mesh);
    geomTemplate->m_surfaceSet = cHandle(set);
    // The template goes in last because the destructor runs backwards and must reach it before the
    // set and the mesh.
    m_resources.push_back(set);
    m_resources.push_back(mesh);
    m_resources.push_back(geomTemplate);

    eStaticModel* model = new eStaticModel(owner);
    model->m_pTemplate = geomTemplate;
    model->m_nGeomFlags |= eGeom::kGeomCollidable;
    *shape = meshShape;
    return model;
}

eStaticModel* tCullScene::StaticModel(const mOCS& frame, float radius, const std::vector<tSurface*>& surfaces,
                                      eMeshShape** shape, const std::vector<eRoom*>& rooms)
{
    eStaticModel* model = MakeStaticModel(nullptr, surfaces, shape);
    model->m_localToWorld = frame;
    model->m_fRadius = radius;
    m_geoms.push_back(model);
    File(model, rooms);
    return model;
}

// The model is not put in m_geoms, since the room owns it and the scene would otherwise delete it
// a second time. The identity frame makes its mesh coordinates world coordinates.
eStaticModel* tCullScene::RoomModel(eRoom* room, const std::vector<tSurface*>& surfaces, eMeshShape** shape)
{
    eStaticModel* model = MakeStaticModel(room, surfaces, shape);
    model->m_localToWorld = mOCS::Identity();
    model->m_fRadius = 0.0f;
    // The room's own model is reached without a sphere test or the collision flag.
    model->m_nGeomFlags &= static_cast<unsigned char>(~eGeom::kGeomCollidable);
    room->m_pStaticModel = model;
    return model;
}

// tileHeight is asked twice per tile, with false for the lowest height and true for the highest;
// without it each tile takes lo and hi.
eHeightmap* tCullScene::Heightmap(const mOCS& frame, int n, float spacing, float lo, float hi, tSurface* surface,
                                  const std::vector<eRoom*>& rooms, float (*tileHeight)(int tile, bool top))
{
    eHeightmapTemplate* geomTemplate = new eHeightmapTemplate(nullptr);
    geomTemplate->m_nTilesPerRow = n;
    geomTemplate->m_fSpacing = spacing;
    geomTemplate->m_fMinHeight = lo;
    geomTemplate->m_fMaxHeight = hi;
    geomTemplate->m_tiles.SetSize(n * n, eHeightmapTile());
    for (int t = 0; t < n * n; ++t) {
        eHeightmapTile& tile = geomTemplate->m_tiles[t];
        tile.m_fMinHeight = tileHeight != nullptr ? tileHeight(t, false) : lo;
        tile.m_fMaxHeight = tileHeight != nullptr ? tileHeight(t, true) : hi;
        tile.m_surface = surface != nullptr ? cHandle(surface) : cHandle();
    }
    geomTemplate->m_pCollision = new eHeightmapShape(geomTemplate);
    m_resources.push_back(geomTemplate);

    eHeightmap* heightmap = new eHeightmap(nullptr);
    heightmap->m_pTemplate = geomTemplate;
    heightmap->m_localToWorld = frame;
    // Half the diagonal of a square is about 0.707 of its side, so 0.75 of the side 4 * spacing *
    // n reaches a little past the corners, and the height range is added on top. For n = 2,
    // spacing 1 and heights 0 to 3 this is 6 + 3 = 9.
    heightmap->m_fRadius = 4.0f * spacing * static_cast<float>(n) * 0.75f + (hi - lo);
    heightmap->m_nGeomFlags |= eGeom::kGeomCollidable;
    m_geoms.push_back(heightmap);
    File(heightmap, rooms);
    return heightmap;
}

tCullModel* tCullScene::Model(const mOCS& frame, float radius, const std::vector<eRoom*>& rooms)
{
    tCullModel* model = new tCullModel(nullptr);
    model->m_localToWorld = frame;
    model->m_fRadius = radius;
    model->m_nGeomFlags |= eGeom::kGeomCollidable;
    m_geoms.push_back(model);
    File(model, rooms);
    return model;
}

// Orders field by field, the pointers first. Addresses differ between runs, so the order is good
// for sorting two record lists alike before comparing them, not for expecting a fixed sequence.
bool tRecord::operator<(const tRecord& o) const
{
    return std::tie(geom, shape, subPart, collider, surface) <
           std::tie(o.geom, o.shape, o.subPart, o.collider, o.surface);
}

// Keeps the bin's order and any duplicates, so a test that does not care about order must sort
// both sides.
std::vector<tRecord> Records(const eCollisionCullBins& bins, eCollisionCullBins::eBin bin)
{
    std::vector<tRecord> out;
    for (int i = 0; i < bins.GetCount(bin); ++i) {
        const eCollisionInfo& r = bins.GetRecord(bin, i);
        out.push_back({r.m_pGeom, r.m_pShape, r.m_nSubPartIndex, r.m_nColliderIndex, r.m_nSurfaceIndex});
    }
    return out;
}
