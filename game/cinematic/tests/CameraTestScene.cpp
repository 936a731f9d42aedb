/*
 * Builds a small world by hand for camera code to query: rooms under a box tree, heightmap
 * terrain, posed entities and cameras. Rooms has to come before Terrain, because a terrain is
 * linked to the rooms that exist when it is made and otherwise goes on the world's unplaced list.
 * The scene keeps what it makes in its member lists, and the destructor takes it down from users
 * to used.
 */
#include "game/cinematic/tests/CameraTestScene.h"

#include "core/objects/cManager.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "tools/testsupport/HeightmapFill.h"

#include <algorithm>

mVec3 V3(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

tCameraScene::tCameraScene()
{
    // Registered so that the handle Terrain makes of the surface can resolve.
    cManager::Add(&m_surface);
    m_surface.m_nCollisionMask = 1;
    m_template = new (&m_pool) gcEntityTemplate(nullptr);
    cManager::Add(m_template);
    m_template->m_controllerTemplates.SetSize(1);
    m_template->m_controllerTemplates[0] = nullptr;
}

tCameraScene::~tCameraScene()
{
    // Cameras go first because they point at the world; entities go before the template they were
    // set up with, and while the pool they were built in still exists.
    m_cameras.clear();
    for (gcEntity* entity : m_entities) {
        cManager::Remove(entity);
        delete entity;
    }
    // Geometry leaves its rooms and the world's list as it goes, then the rooms go.
    for (eHeightmap* terrain : m_terrains) {
        delete terrain;
    }
    // Null when Rooms was not called.
    if (m_pRoomSet != nullptr) {
        world.RemoveRoomSet(m_pRoomSet);
        cManager::Remove(m_pRoomSet);
        delete m_pRoomSet;
    }
    for (eRoom* room : m_rooms) {
        cManager::Remove(room);
        delete room;
    }
    for (eHeightmapTemplate* t : m_terrainTemplates) {
        cManager::Remove(t);
        delete t;
    }
    cManager::Remove(m_template);
    delete m_template;
    cManager::Remove(&m_surface);
}

eHeightmap* tCameraScene::Terrain(HeightFunc height, int tiles, float spacing)
{
    auto* t = new eHeightmapTemplate(nullptr);
    cManager::Add(t);
    m_terrainTemplates.push_back(t);
    t->m_nTilesPerRow = tiles;
    t->m_fSpacing = spacing;
    t->m_tiles.SetSize(tiles * tiles, eHeightmapTile());
    t->m_pCollision = new eHeightmapShape(t);
    eHeightmapShape* shape = t->m_pCollision;
    shape->m_template = t->GetHandle();
    tHeightRange range;
    FillHeightmapHeights(t, shape, height, &range, cHandle(&m_surface));
    const float lo = range.lo;
    const float hi = range.hi;
    auto* terrain = new eHeightmap(nullptr);
    terrain->m_pTemplate = t;
    terrain->m_localToWorld = mOCS::Identity();
    // The terrain's side is 4 * spacing * tiles, and half its diagonal is about 0.707 of that, so
    // 0.75 covers the corners. The height span is added on top: 24 tiles at 0.25 with heights from
    // 0 to 10 give 18 + 10 = 28.
    terrain->m_fRadius = 4.0f * spacing * static_cast<float>(tiles) * 0.75f + (hi - lo);
    terrain->m_nGeomFlags |= eGeom::kGeomCollidable;
    terrain->m_pWorld = &world;
    if (m_rooms.empty()) {
        eGeom::AppendToList(world.m_pUnplacedGeom, terrain);
    }
    for (eRoom* room : m_rooms) {
        eRoomGeomLink* link = eRoomGeomLinkMgr::s_pLinkMgr->Take();
        if (link == nullptr) {
            break;
        }
        link->m_pObject = terrain;
        link->m_pRoom = room;
        // One link sits in two rings, so the room finds its geometry and the terrain finds its
        // rooms.
        eRoomGeomLink::RoomRing::Append(room->m_pGeomLinks, link);
        eRoomGeomLink::ObjectRing::Append(terrain->m_pRoomLinks, link);
        // The first room linked becomes the terrain's main room.
        if (terrain->m_pRoom == nullptr) {
            terrain->m_pRoom = room;
        }
    }
    m_terrains.push_back(terrain);
    return terrain;
}

void tCameraScene::SetCollidable(eHeightmap* terrain, bool on)
{
    if (on) {
        terrain->m_nGeomFlags |= eGeom::kGeomCollidable;
    } else {
        terrain->m_nGeomFlags &= static_cast<unsigned char>(~eGeom::kGeomCollidable);
    }
}

namespace {

// A balanced box tree over the rooms, one room per leaf.
struct RoomTreeBuilder
{
    // Node 0 is the root; a parent refers to its children by index.
    std::vector<eRoomTreeNode> nodes;
    // Rooms in the order their leaves are made; a leaf's a is an index into this list.
    std::vector<eRoom*> order;

    // Needs a non-empty list and an existing node at index. Three rooms split into one and two:
    // the root's children are nodes 1 and 2, and node 2's are 3 and 4.
    void Build(int index, const std::vector<eRoom*>& list)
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
        // Both children are reserved before recursing, so they stay adjacent and the parent need
        // store just the first index. Growing the vector may move the nodes, which is why they are
        // reached by index and not through a kept reference.
        nodes.resize(nodes.size() + 2);
        nodes[static_cast<std::size_t>(index)].b = static_cast<unsigned short>(eRoomTreeNode::kInterior | first);
        Build(first, std::vector<eRoom*>(list.begin(), list.begin() + static_cast<long>(half)));
        Build(first + 1, std::vector<eRoom*>(list.begin() + static_cast<long>(half), list.end()));
    }
};

} // namespace

// Call once per scene with a count of at least 1: the tree needs a room for its root, and
// m_pRoomSet holds a single set.
void tCameraScene::Rooms(int count, float size)
{
    for (int i = 0; i < count; ++i) {
        auto* room = new eRoom(nullptr);
        cManager::Add(room);
        // Two rooms of size 10 start at x = -10 and x = 0, so they meet at the origin.
        const float x0 = size * (static_cast<float>(i) - 0.5f * static_cast<float>(count));
        room->m_bounds = mBox(V3(x0, -0.5f * size, -20.0f), V3(x0 + size, 0.5f * size, 20.0f));
        m_rooms.push_back(room);
    }
    m_pRoomSet = new eRoomSet(nullptr);
    cManager::Add(m_pRoomSet);
    RoomTreeBuilder builder;
    // Build writes into a node that already exists, so the root is made here.
    builder.nodes.resize(1);
    builder.Build(0, m_rooms);
    eRoomAABBTree& tree = m_pRoomSet->m_tree;
    tree.m_nodes.SetSize(static_cast<int>(builder.nodes.size()), eRoomTreeNode());
    for (std::size_t i = 0; i < builder.nodes.size(); ++i) {
        tree.m_nodes[static_cast<int>(i)] = builder.nodes[i];
    }
    tree.m_rooms.SetSize(static_cast<int>(builder.order.size()), cHandleT<eRoom>());
    for (std::size_t i = 0; i < builder.order.size(); ++i) {
        tree.m_rooms[static_cast<int>(i)] = cHandleT<eRoom>(builder.order[i]);
    }
    world.AddRoomSet(m_pRoomSet);
}

gcEntity* tCameraScene::Entity(const mVec3& at, float heading, float pitch, float roll)
{
    auto* e = new (&m_pool) gcEntity(nullptr);
    e->SetTemplate(m_template);
    e->Reset(&m_pool, false);
    cManager::Add(e);
    m_entities.push_back(e);
    Place(e, at, heading, pitch, roll);
    return e;
}

// Sets the model's transform directly, so a test can move an entity between camera updates.
void tCameraScene::Place(gcEntity* entity, const mVec3& at, float heading, float pitch, float roll)
{
    mOCS frame;
    frame.SetHPR(heading, pitch, roll);
    frame.origin = at;
    entity->GetModel().ApplyLocalToWorld(frame);
}

gcCamera& tCameraScene::Camera()
{
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    m_cameras.push_back(std::make_unique<gcCamera>());
    gcCamera& camera = *m_cameras.back();
    camera.GetCamera()->m_pWorld = &world;
    return camera;
}
