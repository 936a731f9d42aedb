// Sphere and box cull queries on generated worlds: grids of 16 and 256 rooms joined by wall portals, each room
// with a static model whose collision mesh holds 64 triangle lists, a dynamic model with three sphere colliders
// and a 16-list mesh collider, and an 8 x 8-tile heightmap. The walk goes from the query's room through the
// portals its volume reaches; the peer scans every record of the world with the same containment tests, in the
// same run and on the same queries. Counters: records per query and the share of a 16.7 ms frame one query
// takes. Last, one mover's step as a character takes it: a sphere cull around its move, the swept contacts of
// every record gathered in a contact collector, and the slide from the force solver, as a share of a frame.

#include "core/objects/cManager.h"
#include "engine/collision/handlers/eCollisionHandler.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/queries/eColliderAccess.h"
#include "engine/collision/queries/eCollisionIterator.h"
#include "engine/collision/queries/eCullCollisionIterators.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "math/mCollide.h"
#include "math/mSphere.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

// A dynamic model as the walks see it: colliders with world frames, one surface.
class bModel : public eDynamicGeom
{
    SNOW_TYPE(bModel)
public:
    explicit bModel(cBase* owner) : eDynamicGeom(owner) {}
    // The overrides down to Draw stay empty: the cull and contact code here reads a model's
    // colliders, frames, radius and world frame, so nothing has to be updated or drawn.
    void AssignCopy(const cBase*) override {}
    void Update(cTimeValue) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    cHandle GetSurface(int) const override { return m_surface; }

    cHandle m_surface;
    // m_colliders and m_frames run in parallel: collider i stands in the world at m_frames[i], so
    // both must grow together. The shapes are borrowed; World holds the sphere shape and the mesh
    // shapes and keeps them longer than the models.
    std::vector<const eShape*> m_colliders;
    std::vector<mOCS> m_frames;
};

SNOW_DEFINE_TYPE(bModel, eDynamicGeom, 748)

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kRoomSize = 40.0f;
constexpr int kQueries = 512;

using SphereCull = eCollisionIterator<eSphereCullCollisionIterator, 0>;
using BoxCull = eCollisionIterator<eBoxCullCollisionIterator, 0>;

// Sets w to 0 by hand, so that no result depends on what the constructor leaves in the fourth
// component.
mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// A cube from its centre and half side: h = 2 about (10, 10, 10) spans 8 to 12 on each axis.
mBox Box(const mVec3& c, float h)
{
    return mBox(V(c.x - h, c.y - h, c.z - h), V(c.x + h, c.y + h, c.z + h));
}

class bSurface : public eSurface
{
public:
    explicit bSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

// Points the collider access hooks at bModel. The callbacks cast without a check, so they hold
// just for geoms of the type set in s_pModelType. It must run before the first query; running it
// again for the second world sets the same hooks.
void InstallModels()
{
    eColliderAccess::s_pModelType = bModel::Type();
    eColliderAccess::s_pGetColliderCount = [](const eGeom* g) {
        return static_cast<int>(static_cast<const bModel*>(g)->m_colliders.size());
    };
    eColliderAccess::s_pGetCollider = [](const eGeom* g, int i) {
        return static_cast<const bModel*>(g)->m_colliders[static_cast<std::size_t>(i)];
    };
    eColliderAccess::s_pGetColliderToWorld = [](const eGeom* g, int i, mOCS* frame) {
        *frame = static_cast<const bModel*>(g)->m_frames[static_cast<std::size_t>(i)];
    };
}

// One piece the brute force scans: a box in a frame, or a whole collider met through its model's sphere.
struct Record
{
    const eGeom* geom;
    // Points into the geom itself, either to its own world frame or to an entry of m_frames. The
    // address has to stay put as long as the records are used, and the scans also compare it to
    // tell when the frame changes.
    const mOCS* frame;
    // In the space of the frame, not of the world. Left at its default for a whole record, whose
    // test uses the geom's origin and radius instead.
    mBox box;
    bool whole;
};

struct World
{
    // Builds side x side rooms with their contents, joins them, hangs them in one room set and
    // draws the queries. Each room adds 147 records: 64 lists of the static model, 64 tiles, 3
    // spheres and 16 lists of the mesh collider. That is 2352 for side 4 and 37632 for side 16.
    World(int side)
    {
        eSurfaceSet::Type();
        InstallModels();
        surface = std::make_unique<bSurface>(nullptr);
        cManager::Add(surface.get());
        surfaceSet = std::make_unique<eSurfaceSet>(nullptr);
        cManager::Add(surfaceSet.get());
        surfaceSet->m_surfaces.SetSize(1, cHandleT<eSurface>(surface.get()));
        sphereShape = std::make_unique<eSphereShape>(nullptr);
        sphereShape->SetRadius(1.0f);

        // A fixed seed repeats the same world and queries from run to run. All content comes from
        // this one generator, so one more or one fewer draw anywhere shifts everything drawn after
        // it.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Rooms are stored row by row, room (x, y) at index y * side + x. The joining pass and the
        // bounds of the whole set below depend on this order.
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                eRoom* room = new eRoom(nullptr);
                cManager::Add(room);
                const mVec3 lo = V(kRoomSize * static_cast<float>(x), kRoomSize * static_cast<float>(y), 0.0f);
                room->m_bounds = mBox(lo, V(lo.x + kRoomSize, lo.y + kRoomSize, kRoomSize));
                rooms.push_back(room);
                const mVec3 centre = V(lo.x + kRoomSize * 0.5f, lo.y + kRoomSize * 0.5f, kRoomSize * 0.5f);
                AddStaticModel(room, centre, &rng);
                // The heightmap's origin lies at z = 2 and its tiles rise less than 2 above it, so
                // the ground stays between z = 2 and z = 4. The dynamic model is placed higher, at
                // z = 6.
                AddHeightmap(room, V(centre.x, centre.y, 2.0f), &rng);
                AddModel(room, V(centre.x + 8.0f * unit(rng), centre.y + 8.0f * unit(rng), 6.0f), &rng);
            }
        }
        // A second pass, since a portal needs both of its rooms to exist. Each room joins just its
        // +x and +y neighbours, so a shared wall gets one portal and the outer walls none: side 4
        // gives 2 * 4 * 3 = 24 portals.
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                eRoom* room = rooms[static_cast<std::size_t>(y * side + x)];
                const float x1 = kRoomSize * static_cast<float>(x + 1);
                const float y1 = kRoomSize * static_cast<float>(y + 1);
                if (x + 1 < side) {
                    Join(room, rooms[static_cast<std::size_t>(y * side + x + 1)], V(x1, y1 - kRoomSize, 0), V(0, 0, 1),
                         V(0, 1, 0));
                }
                if (y + 1 < side) {
                    Join(room, rooms[static_cast<std::size_t>((y + 1) * side + x)], V(x1 - kRoomSize, y1, 0),
                         V(1, 0, 0), V(0, 0, 1));
                }
            }
        }
        set = new eRoomSet(nullptr);
        cManager::Add(set);
        // One leaf over every room: the walk finds its start room through the hint.
        set->m_tree.m_nodes.SetSize(1, eRoomTreeNode());
        set->m_tree.m_nodes[0].a = 0;
        set->m_tree.m_nodes[0].b = static_cast<unsigned short>(rooms.size());
        // The first and last rooms are opposite corners of the grid, so the union of their bounds
        // covers every room. For side 4 it runs from (0, 0, 0) to (160, 160, 40).
        mBox all = rooms.front()->m_bounds;
        all.Extend(rooms.back()->m_bounds);
        set->m_tree.m_nodes[0].box = all;
        set->m_tree.m_rooms.SetSize(static_cast<int>(rooms.size()), cHandleT<eRoom>());
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            set->m_tree.m_rooms[static_cast<int>(i)] = cHandleT<eRoom>(rooms[i]);
        }
        world.AddRoomSet(set);

        std::uniform_int_distribution<int> pick(0, static_cast<int>(rooms.size()) - 1);
        // Keeps centres at least 2 away from the walls, floor and ceiling of the room they are
        // drawn in, so the room handed to the walk really contains the query's centre.
        std::uniform_real_distribution<float> inRoom(2.0f, kRoomSize - 2.0f);
        for (int q = 0; q < kQueries; ++q) {
            const eRoom* room = rooms[static_cast<std::size_t>(pick(rng))];
            const mVec3 c = V(room->m_bounds.min.x + inRoom(rng), room->m_bounds.min.y + inRoom(rng), inRoom(rng));
            // unit gives -1 to 1, which this maps to 2 to 6: -1 gives 2, 0 gives 4. A centre 2
            // from a wall with size 6 reaches 4 into the next room, so part of the queries must
            // pass through portals.
            const float size = 2.0f + 4.0f * (0.5f + 0.5f * unit(rng));
            queries.push_back({room, c, size});
            // The fixed z of -0.5 points the move down at the ground and also keeps the vector
            // from being zero, so Normalize has a length to divide by.
            mVec3 dir = V(unit(rng), unit(rng), -0.5f);
            dir.Normalize();
            // Starts between z = 3 and z = 7 over the query's x and y, near enough to the ground
            // and the models for many steps to meet something.
            moves.push_back({room, V(c.x, c.y, 3.0f + 4.0f * (0.5f + 0.5f * unit(rng))), dir});
        }
    }

    // Takes things down from user to used. Geoms go first, as they point at templates; owned is
    // then walked backwards, so a static model's template goes before the mesh it refers to. The
    // room set leaves the world before it is deleted. Shapes and surfaces held by unique_ptr
    // follow after this body, when no model points at them any more.
    ~World()
    {
        for (auto it = geoms.rbegin(); it != geoms.rend(); ++it) {
            delete *it;
        }
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            delete *it;
        }
        world.RemoveRoomSet(set);
        delete set;
        for (eRoom* room : rooms) {
            delete room;
        }
        for (ePortal* portal : portals) {
            delete portal;
        }
    }

    // Makes one square portal with a corner at origin, spanned by the unit vectors ex and ez. The
    // normal is their cross product, and for both kinds of wall built above it points back into
    // the front room: ex = z and ez = y give (-1, 0, 0).
    void Join(eRoom* front, eRoom* back, const mVec3& origin, const mVec3& ex, const mVec3& ez)
    {
        ePortal* portal = new ePortal(nullptr);
        cManager::Add(portal);
        mVec3 n;
        n.Cross(ex, ez);
        n.w = 0.0f;
        // The plane keeps the points p with n.p equal to n.origin. For the wall at x = 40 the
        // normal (-1, 0, 0) gives a distance of -40.
        portal->m_plane = mPlane(n, n.Dot(origin));
        portal->m_frame.origin = origin;
        portal->m_frame.right = ex;
        portal->m_frame.forward = n;
        portal->m_frame.up = ez;
        portal->m_fSizeX = kRoomSize;
        portal->m_fSizeZ = kRoomSize;
        // Corner offsets along ex and ez, going round the square in order: (0, 0), (40, 0), (40,
        // 40), (0, 40). Taking them out of order would cross the outline.
        const float xs[4] = {0.0f, kRoomSize, kRoomSize, 0.0f};
        const float zs[4] = {0.0f, 0.0f, kRoomSize, kRoomSize};
        for (int i = 0; i < 4; ++i) {
            portal->m_corners[i] = V(origin.x + ex.x * xs[i] + ez.x * zs[i], origin.y + ex.y * xs[i] + ez.y * zs[i],
                                     origin.z + ex.z * xs[i] + ez.z * zs[i]);
        }
        portal->ConnectRoom(cHandleT<eRoom>(front), false);
        portal->ConnectRoom(cHandleT<eRoom>(back), true);
        // Appends the portal to one room. SetSize grows the array by one and fills the new slot
        // with the value given. m_portals and m_portalEntries share their index, so both are grown
        // from the same old count.
        auto list = [portal](eRoom* room, unsigned short entry) {
            const int count = room->m_portals.GetSize();
            room->m_portals.SetSize(count + 1, cHandleT<ePortal>(portal));
            room->m_portalEntries.SetSize(count + 1, entry);
        };
        list(front, eRoom::kPortalMask);
        // The back room sees the portal from behind its normal and so carries the reverse bit, in
        // step with the flag passed to ConnectRoom above. The two must agree on which room is in
        // front.
        list(back, static_cast<unsigned short>(eRoom::kPortalMask | eRoom::kPortalReverse));
        portals.push_back(portal);
    }

    // Puts a geom into a room through one link that sits on two rings: the room's ring of geoms
    // and the geom's ring of rooms. It also hands the geom to geoms, which ~World deletes, so a
    // geom may be filed once and must be made with new.
    void File(eGeom* geom, eRoom* room)
    {
        geom->m_pWorld = &world;
        geom->m_nGeomFlags |= eGeom::kGeomCollidable;
        eRoomGeomLink* link = eRoomGeomLinkMgr::s_pLinkMgr->Take();
        link->m_pObject = geom;
        link->m_pRoom = room;
        eRoomGeomLink::RoomRing::Append(room->m_pGeomLinks, link);
        eRoomGeomLink::ObjectRing::Append(geom->m_pRoomLinks, link);
        geom->m_pRoom = room;
        geoms.push_back(geom);
    }

    // Lists of one to three triangles each, in cubes of side 3 about random points within spread; a box tree
    // over them (three lists per leaf, up to three children a node). Returns the bounding radius.
    float FillMesh(eMeshShape* shape, int lists, float spread, std::mt19937* rng)
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Keyed by the shape's address, which is how ProcessCollision finds these triangles again.
        // The shape must therefore stay where it is.
        std::vector<mTriangle>& tris = triangles[shape];
        struct Item
        {
            mBox box;
            std::vector<mTriangle> tris;
        };
        std::vector<Item> items;
        // Grows to the distance of the farthest vertex from the mesh's origin. Being measured from
        // the origin, it still bounds the mesh after the frame is turned.
        float radius = 0.0f;
        for (int l = 0; l < lists; ++l) {
            const mVec3 c = V(spread * unit(*rng), spread * unit(*rng), spread * 0.3f * unit(*rng));
            Item item;
            item.box.SetEmpty();
            // List sizes cycle through 1, 2, 3, so 64 lists hold 127 triangles and 16 lists hold
            // 31.
            const int count = 1 + l % 3;
            for (int t = 0; t < count; ++t) {
                mVec3 p[3];
                for (mVec3& q : p) {
                    q = V(c.x + 1.5f * unit(*rng), c.y + 1.5f * unit(*rng), c.z + 0.5f * unit(*rng));
                    item.box.Extend(1, &q, sizeof(mVec3));
                    radius = std::max(radius, std::sqrt(q.Dot(q)));
                }
                item.tris.emplace_back(p[0], p[1], p[2]);
            }
            items.push_back(item);
        }
        // Node 0 exists from the start as the root, which the first Build call fills in.
        std::vector<eMeshShapeNode> nodes(1);
        std::vector<mBox> boxes;
        std::vector<eMeshShapeTriList> out;
        // Recursive build over index ranges, children consecutive.
        struct Builder
        {
            // Pointers to the enclosing function's vectors, because a local struct cannot use that
            // function's local variables directly.
            std::vector<Item>* items;
            std::vector<eMeshShapeNode>* nodes;
            std::vector<mBox>* boxes;
            std::vector<eMeshShapeTriList>* out;
            std::vector<mTriangle>* tris;
            // Fills the given node for the items from from up to, not including, to. The range
            // must hold at least one item, since the first one's box starts the union. The node
            // itself must already exist in nodes.
            void Build(int node, int from, int to)
            {
                mBox box = (*items)[static_cast<std::size_t>(from)].box;
                for (int i = from; i < to; ++i) {
                    box.Extend((*items)[static_cast<std::size_t>(i)].box);
                }
                // A node's box goes in before those of its children and lists, so the root's box
                // is number 0. The nodes are looked up by index each time, because the resize
                // further down may move the vector and leave a reference dangling.
                boxes->push_back(box);
                (*nodes)[static_cast<std::size_t>(node)].m_nBox = static_cast<unsigned short>(boxes->size() - 1);
                // Three items or fewer make a leaf. Its word is the index of its first list and
                // carries no child bits, which tells it from an inner node.
                if (to - from <= 3) {
                    (*nodes)[static_cast<std::size_t>(node)].m_nWord = static_cast<unsigned short>(out->size());
                    for (int i = from; i < to; ++i) {
                        const Item& item = (*items)[static_cast<std::size_t>(i)];
                        eMeshShapeTriList list;
                        // The leaf stores no count of its lists. The flag on the last one ends the
                        // run instead, and it shares a byte with the triangle count.
                        list.m_nCountAndLast = static_cast<unsigned char>(item.tris.size());
                        if (i + 1 == to) {
                            list.m_nCountAndLast |= eMeshShapeTriList::kLastInLeaf;
                        }
                        // Read before the insert, so it is the index at which this list's own
                        // triangles begin. Triangles thus lie in the order of the lists.
                        list.m_nFirstTriangle = static_cast<unsigned short>(tris->size());
                        tris->insert(tris->end(), item.tris.begin(), item.tris.end());
                        boxes->push_back(item.box);
                        list.m_nBox = static_cast<unsigned short>(boxes->size() - 1);
                        out->push_back(list);
                    }
                    return;
                }
                // Four to six items split in two, which gives leaves of two or three at once: 5
                // becomes 2 and 3. More split in three: 64 becomes 21, 21 and 22, then sevens and
                // an eight, and ends in 27 leaves.
                const int children = to - from > 6 ? 3 : 2;
                // Reserves all siblings before going into any of them, so that they stay
                // consecutive and grandchildren land behind. The parent's word can then hold just
                // the first index beside the child bits, and that index must stay below those
                // bits.
                const int first = static_cast<int>(nodes->size());
                nodes->resize(nodes->size() + static_cast<std::size_t>(children));
                (*nodes)[static_cast<std::size_t>(node)].m_nWord = static_cast<unsigned short>(
                    (children == 3 ? eMeshShapeNode::kChildMask : eMeshShapeNode::kChild0 | eMeshShapeNode::kChild1) |
                    first);
                for (int c = 0; c < children; ++c) {
                    // The end of one share is computed like the start of the next, so the shares
                    // leave no gap and no overlap: 7 items give 0 to 2, 2 to 4 and 4 to 7.
                    Build(first + c, from + (to - from) * c / children, from + (to - from) * (c + 1) / children);
                }
            }
        };
        // Nearby lists next to each other, so that the tree's boxes are tight.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            // Orders by x, with y as a slight nudge: minimums (1.0, 5) and (1.02, 0) give keys
            // 1.05 and 1.02, so the second comes first. Build cuts this order into ranges, so it
            // has to be settled beforehand.
            return a.box.min.x + a.box.min.y * 0.01f < b.box.min.x + b.box.min.y * 0.01f;
        });
        Builder builder{&items, &nodes, &boxes, &out, &tris};
        builder.Build(0, 0, lists);
        // Copies a vector into an engine array. The first value only serves as filler while the
        // array is sized, so the vector must not be empty.
        auto fill = [](auto* array, const auto& values) {
            array->SetSize(static_cast<int>(values.size()), values[0]);
            for (std::size_t i = 0; i < values.size(); ++i) {
                (*array)[static_cast<int>(i)] = values[i];
            }
        };
        fill(&shape->m_nodes, nodes);
        fill(&shape->m_boxes, boxes);
        fill(&shape->m_triLists, out);
        return radius;
    }

    void AddStaticModel(eRoom* room, const mVec3& centre, std::mt19937* rng)
    {
        eStaticMesh* mesh = new eStaticMesh(nullptr);
        cManager::Add(mesh);
        // Made with the mesh as its owner, so just the mesh and the template go on the owned list
        // below.
        eMeshShape* shape = new eMeshShape(mesh);
        mesh->m_pCollision = shape;
        eStaticModelTemplate* geomTemplate = new eStaticModelTemplate(nullptr);
        geomTemplate->m_mesh = cHandleT<eStaticMesh>(mesh);
        geomTemplate->m_surfaceSet = cHandle(surfaceSet.get());
        owned.push_back(mesh);
        owned.push_back(geomTemplate);
        eStaticModel* model = new eStaticModel(nullptr);
        model->m_pTemplate = geomTemplate;
        model->m_localToWorld = mOCS::Identity();
        // A random turn about the model's origin, so that queries really have to be carried into
        // the model's frame to be tested.
        model->m_localToWorld.SetH(std::uniform_real_distribution<float>(-180.0f, 180.0f)(*rng));
        model->m_localToWorld.origin = centre;
        model->m_fRadius = FillMesh(shape, 64, 15.0f, rng);
        File(model, room);
        // One record per triangle list, all with the same frame pointer and next to each other,
        // which lets the scans transform the query once for the whole model.
        for (int i = 0; i < shape->m_triLists.GetSize(); ++i) {
            records.push_back({model, &model->m_localToWorld, shape->m_boxes[shape->m_triLists[i].m_nBox], false});
        }
    }

    void AddHeightmap(eRoom* room, const mVec3& centre, std::mt19937* rng)
    {
        constexpr int n = 8;
        // A tile is four spacings wide: 40 / 32 = 1.25, times 4 is 5, and 8 tiles of 5 fill the
        // room's 40 exactly.
        constexpr float spacing = kRoomSize / (4.0f * n);
        eHeightmapTemplate* geomTemplate = new eHeightmapTemplate(nullptr);
        geomTemplate->m_nTilesPerRow = n;
        geomTemplate->m_fSpacing = spacing;
        geomTemplate->m_fMinHeight = 0.0f;
        geomTemplate->m_fMaxHeight = 2.0f;
        geomTemplate->m_tiles.SetSize(n * n, eHeightmapTile());
        geomTemplate->m_pCollision = new eHeightmapShape(geomTemplate);
        owned.push_back(geomTemplate);
        std::vector<mTriangle>& tris = triangles[geomTemplate->m_pCollision];
        std::uniform_real_distribution<float> height(0.0f, 1.0f);
        eHeightmap* heightmap = new eHeightmap(nullptr);
        heightmap->m_pTemplate = geomTemplate;
        heightmap->m_localToWorld = mOCS::Identity();
        heightmap->m_localToWorld.origin = centre;
        // Gives 32. The farthest corner of the field lies about 28.3 from the origin, or just
        // under 28.4 with the full height of 2 added, so the sphere covers the whole heightmap.
        heightmap->m_fRadius = kRoomSize * 0.75f + 2.0f;
        File(heightmap, room);
        const float tile = 4.0f * spacing;
        // Starts at -20, half the field, so that the tiles are centred on the heightmap's origin.
        const float lo = -tile * static_cast<float>(n / 2);
        // Tile t is column t % 8 of row t / 8: tile 10 is column 2, row 1, with its low corner at
        // (-10, -15).
        for (int t = 0; t < n * n; ++t) {
            eHeightmapTile& record = geomTemplate->m_tiles[t];
            record.m_fMinHeight = height(*rng);
            record.m_fMaxHeight = record.m_fMinHeight + height(*rng);
            record.m_surface = cHandle(surface.get());
            // Each tile as two flat triangles at its middle height, facing up.
            const float x0 = lo + tile * static_cast<float>(t % n);
            const float y0 = lo + tile * static_cast<float>(t / n);
            const float z = (record.m_fMinHeight + record.m_fMaxHeight) * 0.5f;
            // Exactly two triangles per tile, in tile order, so tile t owns numbers 2t and 2t + 1.
            // ProcessCollision computes its range from that.
            tris.emplace_back(V(x0, y0, z), V(x0 + tile, y0, z), V(x0 + tile, y0 + tile, z));
            tris.emplace_back(V(x0, y0, z), V(x0 + tile, y0 + tile, z), V(x0, y0 + tile, z));
            records.push_back({heightmap, &heightmap->m_localToWorld,
                               mBox(V(x0, y0, record.m_fMinHeight), V(x0 + tile, y0 + tile, record.m_fMaxHeight)),
                               false});
        }
    }

    void AddModel(eRoom* room, const mVec3& at, std::mt19937* rng)
    {
        bModel* model = new bModel(nullptr);
        model->m_surface = cHandle(surface.get());
        model->m_localToWorld = mOCS::Identity();
        model->m_localToWorld.origin = at;
        meshColliders.push_back(std::make_unique<eMeshShape>(nullptr));
        eMeshShape* mesh = meshColliders.back().get();
        const float meshRadius = FillMesh(mesh, 16, 3.0f, rng);
        // The spheres sit up to 2 from the origin with radius 1 and so reach 3; adding this to the
        // mesh's radius bounds all four colliders.
        model->m_fRadius = meshRadius + 3.0f;
        for (int i = 0; i < 3; ++i) {
            model->m_colliders.push_back(sphereShape.get());
            mOCS frame = model->m_localToWorld;
            // Places the three spheres at -2, 0 and 2 along x from the model.
            frame.origin = V(at.x + 2.0f * static_cast<float>(i - 1), at.y, at.z);
            model->m_frames.push_back(frame);
        }
        model->m_colliders.push_back(mesh);
        model->m_frames.push_back(model->m_localToWorld);
        File(model, room);
        // One record for each sphere collider. All three are tested by the model's bounding
        // sphere, so they count together or not at all.
        records.push_back({model, &model->m_localToWorld, mBox(), true});
        records.push_back({model, &model->m_localToWorld, mBox(), true});
        records.push_back({model, &model->m_localToWorld, mBox(), true});
        // The mesh was added last, so back() is its frame. Its address is stored here, which means
        // m_frames must not grow from now on, or the records would point at freed memory.
        for (int i = 0; i < mesh->m_triLists.GetSize(); ++i) {
            records.push_back({model, &model->m_frames.back(), mesh->m_boxes[mesh->m_triLists[i].m_nBox], false});
        }
    }

    struct Query
    {
        const eRoom* room;
        mVec3 centre;
        float size;
    };
    struct Move
    {
        const eRoom* room;
        mVec3 start;
        mVec3 dir;
    };

    eWorld world;
    std::vector<eRoom*> rooms;
    std::vector<ePortal*> portals;
    eRoomSet* set = nullptr;
    std::vector<eGeom*> geoms;
    std::vector<cBase*> owned;
    std::vector<std::unique_ptr<eMeshShape>> meshColliders;
    std::unique_ptr<eSphereShape> sphereShape;
    std::unique_ptr<bSurface> surface;
    std::unique_ptr<eSurfaceSet> surfaceSet;
    // The triangles behind each mesh and heightmap shape. The sphere shape has no entry, and
    // ProcessCollision takes that absence as its sign to use the shape's own sweep.
    std::unordered_map<const eShape*, std::vector<mTriangle>> triangles;
    std::vector<Record> records;
    std::vector<Query> queries;
    std::vector<Move> moves;
};

// Both worlds are built on the first call and kept until the program ends. The benchmarks call
// this before their loops, so building does not count towards the measured time.
World& GetWorld(int rooms)
{
    static World small(4);
    static World large(16);
    return rooms <= 16 ? small : large;
}

// Averages over the iterations. The elapsed time is the caller's own clock around the loop; about
// 16.7 microseconds per query comes out as 0.1 in frame%.
void Report(benchmark::State& state, long long records, std::chrono::steady_clock::duration elapsed)
{
    const double iterations = static_cast<double>(state.iterations());
    state.counters["records"] = benchmark::Counter(static_cast<double>(records) / iterations);
    const double seconds = std::chrono::duration<double>(elapsed).count() / iterations;
    state.counters["frame%"] = benchmark::Counter(100.0 * seconds / kFrameSeconds);
}

void BM_SphereCull(benchmark::State& state)
{
    World& w = GetWorld(static_cast<int>(state.range(0)));
    eCollisionCullBins bins;
    std::size_t next = 0;
    long long records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const World::Query& q = w.queries[next];
        // Wraps after the 512 prepared queries. The peer steps through the same list from the same
        // start, so both meet the same mix.
        next = (next + 1) % w.queries.size();
        SphereCull query(&w.world, q.room, 1, 0, &bins, mSphere(q.centre, q.size));
        // PreTraverse comes before the walk, and the bins are read after it. Static and dynamic
        // records are added up because the peer counts both kinds together.
        query.PreTraverse();
        query.TraverseWorld();
        records += bins.GetCount(eCollisionCullBins::kStatic) + bins.GetCount(eCollisionCullBins::kDynamic);
    }
    Report(state, records, std::chrono::steady_clock::now() - start);
}

// Every record of the world against the query with the same tests: the box of a list or tile in its frame, a
// whole collider through its model's sphere.
void BM_BruteForceSphere(benchmark::State& state)
{
    World& w = GetWorld(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    long long records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const World::Query& q = w.queries[next];
        next = (next + 1) % w.queries.size();
        const mSphere sphere(q.centre, q.size);
        // The query is taken into each frame once, as the walk does.
        const mOCS* frame = nullptr;
        mSphere local;
        for (const Record& r : w.records) {
            if (r.whole) {
                records += sphere.Contains(mSphere(r.geom->m_localToWorld.origin, r.geom->GetRadius())) != 0;
                continue;
            }
            // Starting from null, the first boxed record sets local, which then holds until the
            // frame pointer changes. Records lie grouped by frame, so that happens three times a
            // room: static model, heightmap and mesh collider.
            if (r.frame != frame) {
                frame = r.frame;
                mVec3 c;
                c.XformInv(q.centre, *frame);
                local = mSphere(c, q.size);
            }
            records += eSphereCullCollisionIterator::SphereBox(local, r.box) != 0;
        }
        // Keeps the compiler from dropping a scan whose sum would otherwise be used only at the
        // end.
        benchmark::DoNotOptimize(records);
    }
    Report(state, records, std::chrono::steady_clock::now() - start);
}

void BM_BoxCull(benchmark::State& state)
{
    World& w = GetWorld(static_cast<int>(state.range(0)));
    eCollisionCullBins bins;
    std::size_t next = 0;
    long long records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const World::Query& q = w.queries[next];
        next = (next + 1) % w.queries.size();
        // The query's size serves as the half side here, so the box encloses the sphere that the
        // sphere benchmark uses for the same query.
        BoxCull query(&w.world, q.room, 1, 0, &bins, Box(q.centre, q.size));
        query.PreTraverse();
        query.TraverseWorld();
        records += bins.GetCount(eCollisionCullBins::kStatic) + bins.GetCount(eCollisionCullBins::kDynamic);
    }
    Report(state, records, std::chrono::steady_clock::now() - start);
}

void BM_BruteForceBox(benchmark::State& state)
{
    World& w = GetWorld(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    long long records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const World::Query& q = w.queries[next];
        next = (next + 1) % w.queries.size();
        const mBox box = Box(q.centre, q.size);
        const mOCS* frame = nullptr;
        mBox local;
        for (const Record& r : w.records) {
            if (r.whole) {
                records += box.Contains(mSphere(r.geom->m_localToWorld.origin, r.geom->GetRadius())) != 0;
                continue;
            }
            if (r.frame != frame) {
                frame = r.frame;
                // local belongs to the current frame just as in the sphere scan, and the turned
                // static models are why the world box cannot be compared with r.box directly.
                local.XformInv(box, *frame);
            }
            records += eBoxCullCollisionIterator::BoxBox(local, r.box) != 0;
        }
        benchmark::DoNotOptimize(records);
    }
    Report(state, records, std::chrono::steady_clock::now() - start);
}

// A swept sphere handler as a character's step uses one: each record's triangles (mesh lists, heightmap tiles)
// or sphere collider swept in its own frame, contacts gathered, then the slide.
class bSweptSphere : public eCollisionHandler
{
public:
    explicit bSweptSphere(const World* world) : m_pWorld(world) {}

    // Expects m_pBins, m_sphere and m_move to be set. Returns whether the sweep touched anything
    // and leaves the resulting motion in m_slide.
    bool Run() override
    {
        // The collector is reused from step to step, so without this the contacts of earlier moves
        // would bend the new slide.
        for (int& count : m_collector.counts) {
            count = 0;
        }
        m_collector.moveDirection = m_move.dir;
        m_collector.moveLength = m_move.length;
        ProcessAllCollisions();
        // The slide starts as the whole move, direction times length, and the solver changes it in
        // place.
        m_slide = m_move.dir;
        m_slide.Scale(m_move.length);
        m_collector.FindSlideVelocity(&m_slide);
        return m_collector.counts[eContactCollector::CONTACT_SWEPT] > 0;
    }
    // Prepares what ProcessCollision reads: the sphere and the move in the record's frame. It must
    // run before any record of that frame is processed. The local move starts at the sphere's
    // centre, so m_move has to start there too.
    void SetLocalToWorld(const mOCS& frame) override
    {
        m_collector.shapeToWorld = frame;
        mVec3 c;
        c.XformInv(m_sphere.GetCenter(), frame);
        m_localSphere = mSphere(c, m_sphere.GetRadius());
        mVec3 end;
        end.XformInv(m_move.end, frame);
        m_localMove.Set(c, end);
    }
    void ProcessCollision(const eCollisionInfo& info) override
    {
        const auto it = m_pWorld->triangles.find(info.m_pShape);
        if (it == m_pWorld->triangles.end()) {
            info.m_pShape->GetSweptContacts(1, &m_localSphere, &m_localMove, info, &m_collector);
            return;
        }
        // For a heightmap the sub-part is the tile, so tile 5 means triangles 10 and 11. For a
        // mesh it is the triangle list, which replaces both values below.
        int first = info.m_nSubPartIndex * 2;
        int count = 2;
        if (const eMeshShape* mesh = dcast<const eMeshShape*>(info.m_pShape)) {
            const eMeshShapeTriList& list = mesh->m_triLists[info.m_nSubPartIndex];
            first = list.m_nFirstTriangle;
            count = list.GetTriangleCount();
        }
        for (int i = first; i < first + count; ++i) {
            const mTriangle& tri = it->second[static_cast<std::size_t>(i)];
            mCollideHit hit;
            mTriangle::mTriColPos pos = mTriangle::kFace;
            // The sweep runs in the shape's space, so point and normal are local as well. The
            // shapeToWorld given to the collector in SetLocalToWorld is what ties them to the
            // world.
            if (m_localSphere.Collide(m_localMove, tri, &hit, &pos)) {
                m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, hit.point, hit.normal, hit.distance,
                                            info.m_pGeom, info.m_nColliderIndex, nullptr, nullptr, pos, tri, false);
            }
        }
    }

    const World* m_pWorld;
    // m_sphere and m_move are the inputs in world space. m_localSphere and m_localMove are derived
    // from them for one frame at a time and mean nothing after the frame changes.
    mSphere m_sphere;
    mCollideInfo m_move;
    mSphere m_localSphere;
    mCollideInfo m_localMove;
    eContactCollector m_collector;
    mVec3 m_slide;
};

void BM_MoverStep(benchmark::State& state)
{
    World& w = GetWorld(static_cast<int>(state.range(0)));
    eCollisionCullBins bins;
    bSweptSphere handler(&w);
    // The handler works from the very bins the cull fills, so each step has to finish its walk
    // before Run.
    handler.m_pBins = &bins;
    constexpr float kRadius = 0.5f;
    constexpr float kLength = 2.0f;
    std::size_t next = 0;
    long long records = 0;
    long long contacts = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const World::Move& m = w.moves[next];
        next = (next + 1) % w.moves.size();
        // Every point the sphere touches on its way lies within 2.0 + 0.5 = 2.5 of the start, so
        // one cull of that radius covers the whole sweep.
        SphereCull query(&w.world, m.room, 1, 0, &bins, mSphere(m.start, kRadius + kLength));
        query.PreTraverse();
        query.TraverseWorld();
        handler.m_sphere = mSphere(m.start, kRadius);
        mVec3 end;
        end.AddScaled(m.start, m.dir, kLength);
        handler.m_move.Set(m.start, end);
        handler.Run();
        benchmark::DoNotOptimize(handler.m_slide);
        records += bins.GetCount(eCollisionCullBins::kStatic) + bins.GetCount(eCollisionCullBins::kDynamic);
        // Taken here because the next Run sets the count back to zero.
        contacts += handler.m_collector.counts[eContactCollector::CONTACT_SWEPT];
    }
    Report(state, records, std::chrono::steady_clock::now() - start);
    state.counters["contacts"] = benchmark::Counter(static_cast<double>(contacts) / state.iterations());
}

} // namespace

// The argument is the number of rooms, which GetWorld turns into a world. Each cull stands next to
// its scan, at both sizes, for direct comparison.
BENCHMARK(BM_SphereCull)->Arg(16)->Arg(256);
BENCHMARK(BM_BruteForceSphere)->Arg(16)->Arg(256);
BENCHMARK(BM_BoxCull)->Arg(16)->Arg(256);
BENCHMARK(BM_BruteForceBox)->Arg(16)->Arg(256);
BENCHMARK(BM_MoverStep)->Arg(16)->Arg(256);
