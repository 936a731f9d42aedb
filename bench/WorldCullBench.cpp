// Culling generated worlds for a camera: grids of 100 and 1,000 rooms joined by doorway portals, each room
// with a static model and a geometry filed in it. eWorld::Cull walks the rooms through the portals from the
// camera's room; the peer tests every geometry's sphere against the frustum with mFrustum::Clip, in the
// same run and on the same cameras. Counters: the share of a 16.7 ms frame one cull takes, and the draw
// records (geometry culls) it makes; the two sizes show how each grows with the number of rooms.

#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mSphere.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// The frame budget of about 16.7 ms that Report divides by.
constexpr double kFrameSeconds = 1.0 / 60.0;
// Edge of a room, which is a cube. The doorways use plain numbers (3 in from the corner, 4 wide, 7
// high), so a change here has to leave walls longer and higher than 7.
constexpr float kRoomSize = 10.0f;

// A geometry that counts the records it would add.
class bGeom : public eGeom
{
public:
    explicit bGeom(cBase* owner) : eGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    // Does no test of its own: each call that reaches it is one record. It ignores the bins, so
    // nothing piles up in them from run to run. The cast is needed because Cull is const while
    // m_nLastCullId is not mutable.
    void Cull(unsigned int cullId, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
        ++s_records;
        m_stamp = cullId;
        const_cast<bGeom*>(this)->m_nLastCullId = cullId;
    }
    void Draw(const eDrawInfo&) const override {}

    mutable unsigned int m_stamp = 0;
    // Shared by the geometries of both worlds, so BM_WorldCull zeroes it before its loop.
    static long long s_records;
};

long long bGeom::s_records = 0;

// Sets w to 0 explicitly, so that it plays no part in vectors built here.
mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// Builds a convex hull of six planes whose normals point into the box. For x from 10 to 20 the
// first two are x = 10 facing +x and -x = -20 facing -x, so an inside point is in front of both.
void BoxHull(eBspTree* hull, const mBox& box)
{
    const mPlane planes[6] = {mPlane(1, 0, 0, box.min.x),   mPlane(-1, 0, 0, -box.max.x), mPlane(0, 1, 0, box.min.y),
                              mPlane(0, -1, 0, -box.max.y), mPlane(0, 0, 1, box.min.z),   mPlane(0, 0, -1, -box.max.z)};
    hull->m_planes.SetSize(6, planes[0]);
    hull->m_nodes.SetSize(6, eBspNode());
    for (int i = 0; i < 6; ++i) {
        hull->m_planes[i] = planes[i];
        hull->m_nodes[i].plane = static_cast<unsigned char>(i);
        hull->m_nodes[i].back = eBspTree::kBackLeaf;
        // The nodes form a chain: being behind any plane ends in the back leaf, being in front
        // leads to the next node, and only the sixth node's front is the front leaf.
        hull->m_nodes[i].front = i == 5 ? eBspTree::kFrontLeaf : static_cast<unsigned char>(i + 1);
    }
}

// A doorway from origin along ex (width) and ez (height), the room on the side of ex x ez in front.
ePortal* Doorway(const mVec3& origin, const mVec3& ex, const mVec3& ez, float sizeX, float sizeZ)
{
    ePortal* portal = new ePortal(nullptr);
    // Added to the manager before List makes handles to it.
    cManager::Add(portal);
    mVec3 n;
    n.Cross(ex, ez);
    n.w = 0.0f;
    // The plane is kept as normal and distance, with n.p = distance on the doorway.
    portal->m_plane = mPlane(n, n.Dot(origin));
    portal->m_frame.origin = origin;
    portal->m_frame.right = ex;
    portal->m_frame.forward = n;
    portal->m_frame.up = ez;
    portal->m_fSizeX = sizeX;
    portal->m_fSizeZ = sizeZ;
    // The corners run round the outline, not row by row. The first east doorway, from (10, 3, 0),
    // gives (10, 3, 0), (10, 3, 7), (10, 7, 7), (10, 7, 0).
    const float xs[4] = {0.0f, sizeX, sizeX, 0.0f};
    const float zs[4] = {0.0f, 0.0f, sizeZ, sizeZ};
    for (int i = 0; i < 4; ++i) {
        portal->m_corners[i] = V(origin.x + ex.x * xs[i] + ez.x * zs[i], origin.y + ex.y * xs[i] + ez.y * zs[i],
                                 origin.z + ex.z * xs[i] + ez.z * zs[i]);
    }
    return portal;
}

// Appends to two parallel arrays: the entry at an index belongs to the portal at the same index,
// so both must grow together.
void List(eRoom* room, ePortal* portal, unsigned short entry)
{
    const int n = room->m_portals.GetSize();
    room->m_portals.SetSize(n + 1, cHandleT<ePortal>(portal));
    room->m_portalEntries.SetSize(n + 1, entry);
}

// Builds the room tree top-down into flat arrays that the World constructor then copies to the
// room set. Children are reached by index, and order lists the rooms as the leaves are met.
struct TreeBuilder
{
    std::vector<eRoomTreeNode> nodes;
    std::vector<eRoom*> order;

    // Fills nodes[index], which must exist already, from a list that must not be empty. The list
    // is taken by value because each level sorts its own copy. With one room to a leaf, n rooms
    // give 2n - 1 nodes: 199 for 100 rooms.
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
        // Splits along the longer side, x on a tie. A 100 x 100 block is cut into two of 50 x 100,
        // which are then cut along y.
        const int axis = box.max.x - box.min.x >= box.max.y - box.min.y ? 0 : 1;
        std::sort(list.begin(), list.end(),
                  [axis](const eRoom* a, const eRoom* b) { return a->m_bounds.min[axis] < b->m_bounds.min[axis]; });
        const std::size_t half = list.size() / 2;
        const int first = static_cast<int>(nodes.size());
        // Both children are reserved before either is built, so they stay neighbours and one index
        // finds the pair. The resize can move the array, which is why nodes are indexed afresh and
        // no reference is held.
        nodes.resize(nodes.size() + 2);
        nodes[static_cast<std::size_t>(index)].b = static_cast<unsigned short>(eRoomTreeNode::kInterior | first);
        Build(first, std::vector<eRoom*>(list.begin(), list.begin() + static_cast<long>(half)));
        Build(first + 1, std::vector<eRoom*>(list.begin() + static_cast<long>(half), list.end()));
    }
};

// One fixed viewpoint: the room to start from, the eye, and the frustum already in world space.
struct Camera
{
    eRoom* room;
    mVec3 eye;
    mFrustum frustum;
};

// A grid of nx x ny rooms with a doorway in every shared wall, a static model and one geometry per room,
// and a fixed set of cameras inside the rooms.
struct World
{
    World(int nx, int ny)
    {
        // Seeded by the room count, so repeated runs of a build see the same scene. Geometries and
        // cameras draw from this one generator in turn, so an extra draw shifts all that follow.
        std::mt19937 rng(static_cast<unsigned int>(nx * ny));
        // Keeps positions at least 1 from the walls, so a geometry of radius 0.5 lies wholly
        // inside its room.
        std::uniform_real_distribution<float> in(1.0f, kRoomSize - 1.0f);
        std::uniform_real_distribution<float> heading(-180.0f, 180.0f);
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                eRoom* room = new eRoom(nullptr);
                cManager::Add(room);
                room->m_bounds =
                    mBox(V(kRoomSize * i, kRoomSize * j, 0), V(kRoomSize * (i + 1), kRoomSize * (j + 1), kRoomSize));
                room->m_pHull = new eBspTree(room);
                BoxHull(room->m_pHull, room->m_bounds);
                bGeom* model = new bGeom(room);
                model->m_nCullFlags = 0x01;
                // Just over half the diagonal of the cube (8.66 for an edge of 10), so the sphere
                // encloses the room.
                model->m_fRadius = kRoomSize * 0.87f;
                model->m_localToWorld.origin = V(kRoomSize * (i + 0.5f), kRoomSize * (j + 0.5f), kRoomSize * 0.5f);
                room->m_pStaticModel = model;
                rooms.push_back(room);
            }
        }
        // Each room makes only its east and north doorways, so a shared wall gets one portal,
        // listed in both rooms. The 10 x 10 grid has 180 portals.
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                eRoom* here = rooms[static_cast<std::size_t>(j * nx + i)];
                if (i + 1 < nx) {
                    eRoom* east = rooms[static_cast<std::size_t>(j * nx + i + 1)];
                    // The axes are ordered so that ex x ez is -x, which puts the west room in
                    // front; the east room lists the portal as reversed.
                    ePortal* p = Doorway(V(kRoomSize * (i + 1), kRoomSize * j + 3, 0), V(0, 0, 1), V(0, 1, 0), 7, 4);
                    List(here, p, eRoom::kPortalMask);
                    List(east, p, eRoom::kPortalReverse | eRoom::kPortalMask);
                    portals.push_back(p);
                }
                if (j + 1 < ny) {
                    eRoom* north = rooms[static_cast<std::size_t>((j + 1) * nx + i)];
                    // Here ex x ez is -y, so the south room is in front.
                    ePortal* p = Doorway(V(kRoomSize * i + 3, kRoomSize * (j + 1), 0), V(1, 0, 0), V(0, 0, 1), 4, 7);
                    List(here, p, eRoom::kPortalMask);
                    List(north, p, eRoom::kPortalReverse | eRoom::kPortalMask);
                    portals.push_back(p);
                }
            }
        }
        set = new eRoomSet(nullptr);
        cManager::Add(set);
        TreeBuilder builder;
        // The root has to exist before Build fills it.
        builder.nodes.resize(1);
        builder.Build(0, rooms);
        set->m_tree.m_nodes.SetSize(static_cast<int>(builder.nodes.size()), eRoomTreeNode());
        for (std::size_t k = 0; k < builder.nodes.size(); ++k) {
            set->m_tree.m_nodes[static_cast<int>(k)] = builder.nodes[k];
        }
        set->m_tree.m_rooms.SetSize(static_cast<int>(builder.order.size()), cHandleT<eRoom>());
        for (std::size_t k = 0; k < builder.order.size(); ++k) {
            set->m_tree.m_rooms[static_cast<int>(k)] = cHandleT<eRoom>(builder.order[k]);
        }
        set->AddToWorld(&world);

        for (eRoom* room : rooms) {
            auto g = std::make_unique<bGeom>(nullptr);
            g->m_fRadius = 0.5f;
            g->m_nCullFlags = 0x01;
            g->m_localToWorld.origin = V(room->m_bounds.min.x + in(rng), room->m_bounds.min.y + in(rng), in(rng));
            g->m_pWorld = &world;
            g->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
            geoms.push_back(std::move(g));
        }
        // The peer's list is two spheres a room, the static model's and the geometry's, so both
        // benchmarks work on the same objects.
        for (const eRoom* room : rooms) {
            spheres.emplace_back(room->GetStaticModel()->m_localToWorld.origin, room->GetStaticModel()->GetRadius());
        }
        for (const auto& g : geoms) {
            spheres.emplace_back(g->m_localToWorld.origin, g->GetRadius());
        }

        std::uniform_int_distribution<int> pick(0, static_cast<int>(rooms.size()) - 1);
        for (int k = 0; k < 32; ++k) {
            eRoom* room = rooms[static_cast<std::size_t>(pick(rng))];
            const mVec3 eye = V(room->m_bounds.min.x + in(rng), room->m_bounds.min.y + in(rng), 1.7f);
            mFrustum local;
            local.SetFOV(75.0f, 45.0f, 0.1f, 150.0f);
            mOCS frame;
            frame.SetH(heading(rng));
            frame.origin = eye;
            Camera c{room, eye, mFrustum()};
            // The planes are moved to world space once, here, so neither benchmark times it.
            for (int p = 0; p < mFrustum::kPlaneCount; ++p) {
                c.frustum.planes[p].Xform(local.planes[p], frame);
            }
            cameras.push_back(c);
        }
    }

    // The geometries go first, while the rooms and the world still exist; the set leaves the world
    // before it is deleted.
    ~World()
    {
        geoms.clear();
        set->RemoveFromWorld(&world);
        delete set;
        for (eRoom* room : rooms) {
            delete room;
        }
        for (ePortal* portal : portals) {
            delete portal;
        }
    }

    eWorld world;
    std::vector<eRoom*> rooms;
    std::vector<ePortal*> portals;
    eRoomSet* set = nullptr;
    std::vector<std::unique_ptr<bGeom>> geoms;
    std::vector<mSphere> spheres;
    std::vector<Camera> cameras;
};

// Both worlds are built on the first call, whichever size is asked for. Callers fetch theirs
// before starting the clock, so building is not timed.
World& GetWorld(int rooms)
{
    static World small(10, 10);
    static World large(40, 25);
    return rooms <= 100 ? small : large;
}

// Records per cull, and the time of one cull as a share of a 60 Hz frame in percent.
void Report(benchmark::State& state, long long records, std::chrono::steady_clock::duration elapsed)
{
    const double iterations = static_cast<double>(state.iterations());
    state.counters["records"] = benchmark::Counter(static_cast<double>(records) / iterations);
    // Wall time averaged over the iterations; 167 microseconds a cull comes to about 1 per cent.
    const double seconds = std::chrono::duration<double>(elapsed).count() / iterations;
    state.counters["frame%"] = benchmark::Counter(100.0 * seconds / kFrameSeconds);
}

void BM_WorldCull(benchmark::State& state)
{
    World& w = GetWorld(static_cast<int>(state.range(0)));
    eCamera camera;
    eCameraBins bins(0x01, &w.world);
    std::size_t next = 0;
    // The library may run this function several times with different iteration counts, so the
    // count restarts with each run.
    bGeom::s_records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Camera& c = w.cameras[next];
        // Cycles through the cameras, so the average covers many views and not one.
        next = (next + 1) % w.cameras.size();
        camera.m_pRoom = c.room;
        w.world.Cull(camera, c.frustum, c.eye, &bins, 0, nullptr, 1.0f);
    }
    Report(state, bGeom::s_records, std::chrono::steady_clock::now() - start);
}

// Tests every sphere for each camera, 200 or 2,000 an iteration, with no regard to rooms or walls.
// Its records are spheres that pass the frustum, including those that no chain of doorways would
// show.
void BM_BruteForceClip(benchmark::State& state)
{
    World& w = GetWorld(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    long long records = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const Camera& c = w.cameras[next];
        next = (next + 1) % w.cameras.size();
        for (const mSphere& s : w.spheres) {
            records += c.frustum.Clip(s, mFrustum::kMaskRoot) != 0 ? 1 : 0;
        }
        // Keeps the compiler from dropping the tests as unused work.
        benchmark::DoNotOptimize(records);
    }
    Report(state, records, std::chrono::steady_clock::now() - start);
}

} // namespace

// The argument picks the world through GetWorld: anything above 100 gets the 1,000-room one, so
// another size needs a world of its own.
BENCHMARK(BM_WorldCull)->Arg(100)->Arg(1000);
BENCHMARK(BM_BruteForceClip)->Arg(100)->Arg(1000);
