/*
 * Builds small scenes of rooms, portals, room sets and geometry in code, and reads back how the
 * engine filed and culled them. A tScene owns what its methods make and takes it down in a fixed
 * order. Rooms come first, then Join links them with portals, and Set or Adopt arranges them in a
 * bounding-box tree. Each tCullGeom logs its culls in one static list, which Count searches.
 */
#include "engine/world/tests/SceneTestSupport.h"

#include "core/files/cReadBlock.h"
#include "engine/world/scene/eVolume.h"
#include "math/mOCS.h"

#include <algorithm>

SNOW_DEFINE_TYPE(tCullGeom, eGeom, 739)
SNOW_DEFINE_TYPE(tStaticTemplate, eGeomTemplate, 740)
SNOW_DEFINE_TYPE(tLightGrid, cBase, 741)

std::vector<tCullGeom::Record> tCullGeom::s_log;

tCullGeom::tCullGeom(cBase* owner) : eGeom(owner) {}

void tCullGeom::AssignCopy(const cBase* source)
{
    if (const tCullGeom* other = dcast<const tCullGeom*>(source)) {
        eGeom::operator=(*other);
    }
}

void tCullGeom::Cull(unsigned int cullId, const eCamera&, const mFrustum& frustum, eCameraBins* bins,
                     unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>*, float opacity) const
{
    // The layer settings are copied out of the bins now, since the caller may change them after
    // this call. The bins must not be null.
    s_log.push_back(
        {this, cullId, clipMask, bins->m_bForceLayer, bins->m_nForcedLayer, frustum, overrideCount, opacity});
    m_nLastCullId = cullId;
    // The victim lets a test delete a geometry in the middle of a cull. The field is cleared
    // first, so a second cull deletes nothing and no member is touched after the delete. Nothing
    // else may free the victim, which rules out geometry made by tScene::Geom, as the scene owns
    // that.
    if (m_pVictim != nullptr) {
        eGeom* victim = m_pVictim;
        m_pVictim = nullptr;
        delete victim;
    }
}

int tCullGeom::Count(const eGeom* g)
{
    // Compares addresses without following them, so geometry that has since been deleted can still
    // be counted.
    return static_cast<int>(std::count_if(s_log.begin(), s_log.end(), [g](const Record& r) { return r.geom == g; }));
}

void tStaticTemplate::AssignCopy(const cBase* source)
{
    if (const tStaticTemplate* other = dcast<const tStaticTemplate*>(source)) {
        cObject::operator=(*other);
    }
}

void tLightGrid::AssignCopy(const cBase* source)
{
    if (const tLightGrid* other = dcast<const tLightGrid*>(source)) {
        m_nWord = other->m_nWord;
    }
}

bool tLightGrid::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !block.Read(m_nWord)) {
        block.Skip();
        return false;
    }
    return true;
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

void MakeBoxHull(eBspTree* hull, const mBox& box)
{
    // A plane holds a normal and a distance, and the inside is where the dot product is at least
    // the distance. A box from x 2 to x 5 gives (1, 0, 0, 2) and (-1, 0, 0, -5), that is x >= 2
    // and -x >= -5.
    const mPlane planes[6] = {mPlane(1, 0, 0, box.min.x),   mPlane(-1, 0, 0, -box.max.x), mPlane(0, 1, 0, box.min.y),
                              mPlane(0, -1, 0, -box.max.y), mPlane(0, 0, 1, box.min.z),   mPlane(0, 0, -1, -box.max.z)};
    hull->m_planes.SetSize(6, planes[0]);
    hull->m_nodes.SetSize(6, eBspNode());
    // The nodes form a chain: behind a plane the walk ends in the back leaf, in front it goes on
    // to the next node. A point must therefore be in front of all six planes to reach the front
    // leaf of node 5.
    for (int i = 0; i < 6; ++i) {
        hull->m_planes[i] = planes[i];
        hull->m_nodes[i].plane = static_cast<unsigned char>(i);
        hull->m_nodes[i].back = eBspTree::kBackLeaf;
        hull->m_nodes[i].front = i == 5 ? eBspTree::kFrontLeaf : static_cast<unsigned char>(i + 1);
    }
}

void SetPortalRect(ePortal* portal, const mVec3& origin, const mVec3& ex, const mVec3& ez, float sizeX, float sizeZ)
{
    mVec3 n;
    // The normal comes from the order of ex and ez, so swapping them turns the portal round. Both
    // should be perpendicular unit vectors, since they serve as frame axes and are also scaled by
    // the sizes.
    n.Cross(ex, ez);
    n.w = 0.0f;
    portal->m_plane = mPlane(n, n.Dot(origin));
    portal->m_frame.origin = origin;
    portal->m_frame.right = ex;
    portal->m_frame.forward = n;
    portal->m_frame.up = ez;
    portal->m_fSizeX = sizeX;
    portal->m_fSizeZ = sizeZ;
    // The corners run round the outline: sizes 2 and 3 give (0, 0), (2, 0), (2, 3) and (0, 3)
    // along ex and ez.
    const float xs[4] = {0.0f, sizeX, sizeX, 0.0f};
    const float zs[4] = {0.0f, 0.0f, sizeZ, sizeZ};
    for (int i = 0; i < 4; ++i) {
        portal->m_corners[i] = V(origin.x + ex.x * xs[i] + ez.x * zs[i], origin.y + ex.y * xs[i] + ez.y * zs[i],
                                 origin.z + ex.z * xs[i] + ez.z * zs[i]);
    }
}

mFrustum FrustumAt(const mVec3& eye, float heading, float hfov, float vfov, float nearDist, float farDist)
{
    // The frustum is set up around the local origin, then each plane is carried into the world by
    // the heading and the eye position.
    mFrustum local;
    local.SetFOV(hfov, vfov, nearDist, farDist);
    mOCS frame;
    frame.SetH(heading);
    frame.origin = eye;
    mFrustum world;
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        world.planes[i].Xform(local.planes[i], frame);
    }
    return world;
}

mFrustum FrustumAt(const mVec3& eye, float hfov, float vfov, float nearDist, float farDist)
{
    return FrustumAt(eye, 0.0f, hfov, vfov, nearDist, farDist);
}

tScene::~tScene()
{
    // Geometry goes first, while the rooms it may be filed in still exist. All sets leave the
    // world before one is deleted, and the rooms follow in the same way. Portals go last because
    // the rooms' lists refer to them.
    geoms.clear();
    for (eRoomSet* set : sets) {
        set->RemoveFromWorld(&world);
    }
    for (eRoomSet* set : sets) {
        delete set;
    }
    for (eRoom* room : rooms) {
        room->RemoveFromWorld(&world);
    }
    for (eRoom* room : rooms) {
        delete room;
    }
    for (ePortal* portal : portals) {
        delete portal;
    }
}

eRoom* tScene::Room(const mBox& box)
{
    eRoom* room = new eRoom(nullptr);
    cManager::Add(room);
    room->m_bounds = box;
    room->m_pHull = new eBspTree(room);
    MakeBoxHull(room->m_pHull, box);
    rooms.push_back(room);
    return room;
}

void tScene::List(eRoom* room, ePortal* portal, unsigned short entry)
{
    // The two arrays run in parallel: entry i describes portal i, so both must grow together. The
    // fill value of SetSize becomes the new last element.
    const int n = room->m_portals.GetSize();
    room->m_portals.SetSize(n + 1, cHandleT<ePortal>(portal));
    room->m_portalEntries.SetSize(n + 1, entry);
}

ePortal* tScene::Join(eRoom* front, eRoom* back, const mVec3& origin, const mVec3& ex, const mVec3& ez, float sizeX,
                      float sizeZ, unsigned short frontMask, unsigned short backMask)
{
    ePortal* portal = new ePortal(nullptr);
    cManager::Add(portal);
    SetPortalRect(portal, origin, ex, ez, sizeX, sizeZ);
    portals.push_back(portal);
    // Either side may be null, which leaves the portal listed in one room or in none. Both rooms
    // share the one portal, and the reverse bit marks the listing seen from the back.
    if (front != nullptr) {
        List(front, portal, frontMask);
    }
    if (back != nullptr) {
        List(back, portal, static_cast<unsigned short>(backMask | eRoom::kPortalReverse));
    }
    return portal;
}

namespace {

// Builds the tree top down into a flat array in which two children lie side by side. Three rooms
// give five nodes: root 0 points to 1 and 2, node 1 is a leaf with the first room, and node 2
// points to leaves 3 and 4. The rooms are gathered in leaf order.
struct TreeBuilder
{
    std::vector<eRoomTreeNode> nodes;
    std::vector<eRoom*> order;

    // The list must not be empty and nodes[index] must already exist. The list is passed by value
    // because it gets sorted.
    void Build(int index, std::vector<eRoom*> list)
    {
        mBox box = list[0]->m_bounds;
        for (const eRoom* room : list) {
            box.Extend(room->m_bounds);
        }
        nodes[index].box = box;
        if (list.size() == 1) {
            // The index is taken before the push, so it is the place this room is about to get in
            // order.
            nodes[index].a = static_cast<unsigned short>(order.size());
            nodes[index].b = 1;
            order.push_back(list[0]);
            return;
        }
        const float ext[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
        // Splits along the longest side; on a tie x goes before y and y before z, so a 10 x 10 x 4
        // box splits along x.
        const int axis = ext[0] >= ext[1] && ext[0] >= ext[2] ? 0 : (ext[1] >= ext[2] ? 1 : 2);
        // The sum of min and max is twice the centre, which sorts the same way. The stable sort
        // keeps the caller's order for equal centres, so the same input gives the same tree.
        std::stable_sort(list.begin(), list.end(), [axis](const eRoom* a, const eRoom* b) {
            return a->m_bounds.min[axis] + a->m_bounds.max[axis] < b->m_bounds.min[axis] + b->m_bounds.max[axis];
        });
        // With two or more rooms neither half is empty, which ends the recursion; three rooms
        // split into one and two.
        const std::size_t half = list.size() / 2;
        const int first = static_cast<int>(nodes.size());
        // Growing the vector can move the nodes, so they are reached by index and not through a
        // kept reference.
        nodes.resize(nodes.size() + 2);
        nodes[index].b = static_cast<unsigned short>(eRoomTreeNode::kInterior | first);
        Build(first, std::vector<eRoom*>(list.begin(), list.begin() + static_cast<long>(half)));
        Build(first + 1, std::vector<eRoom*>(list.begin() + static_cast<long>(half), list.end()));
    }
};

} // namespace

void tScene::BuildTree(eRoomAABBTree* tree, const std::vector<eRoom*>& rooms)
{
    tree->RemoveAll();
    // Build reads the first room of its list, so an empty list stops here with the tree cleared.
    if (rooms.empty()) {
        return;
    }
    TreeBuilder builder;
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

eRoomSet* tScene::Set(const std::vector<eRoom*>& list)
{
    eRoomSet* set = new eRoomSet(nullptr);
    cManager::Add(set);
    BuildTree(&set->m_tree, list);
    sets.push_back(set);
    return set;
}

void tScene::Adopt(eRoom* parent, const std::vector<eRoom*>& children)
{
    // The tree holds handles to the children, while the scene goes on owning them. The flags on
    // both sides must agree with the tree.
    BuildTree(&parent->m_childTree, children);
    parent->m_nRoomFlags |= eRoom::kRoomHasChildren;
    for (eRoom* child : children) {
        child->m_nRoomFlags |= eRoom::kRoomIsChild;
    }
}

tCullGeom* tScene::Geom(const mVec3& p, float radius, unsigned char cullFlags)
{
    // The scene keeps ownership, so the returned pointer is good until the scene is destroyed.
    geoms.push_back(std::make_unique<tCullGeom>(nullptr));
    tCullGeom* g = geoms.back().get();
    g->m_fRadius = radius;
    g->m_nCullFlags = cullFlags;
    g->m_localToWorld.origin = p;
    g->m_pWorld = &world;
    g->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    return g;
}

std::vector<const eRoom*> FiledRooms(const eGeom* geom)
{
    std::vector<const eRoom*> out;
    // Follows the links from the object's side, so the result shows the rooms in ring order, not
    // sorted.
    eRoomGeomLink::ObjectRing::Walk walk(geom->m_pRoomLinks);
    while (const eRoomGeomLink* link = walk.Next()) {
        out.push_back(link->m_pRoom);
    }
    return out;
}

std::vector<const eRoom*> FiledRooms(const eVolume* volume)
{
    std::vector<const eRoom*> out;
    eRoomVolumeLink::ObjectRing::Walk walk(volume->m_pRoomLinks);
    while (const eRoomVolumeLink* link = walk.Next()) {
        out.push_back(link->m_pRoom);
    }
    return out;
}

std::vector<const eGeom*> ListOf(const eGeom* head)
{
    std::vector<const eGeom*> out;
    for (const eGeom* g = head; g != nullptr;) {
        out.push_back(g);
        g = g->m_pNextWorld;
        // The high limit leaves space for large scenes and still ends the walk when a broken ring
        // never comes back to its head.
        if (g == head || out.size() > 100000) {
            break;
        }
    }
    return out;
}
