#include "engine/collision/queries/eCollisionIterator.h"
#include "engine/collision/queries/eCullCollisionIterators.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/CullTestSupport.h"
#include "engine/world/geometry/eBspTree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

using SphereCull = eCollisionIterator<eSphereCullCollisionIterator, 0>;
using BoxCull = eCollisionIterator<eBoxCullCollisionIterator, 0>;

namespace {

// A sphere cull that counts the portals it tests and sees whether the world is locked while it files pieces.
class tCountingSphere : public eSphereCullCollisionIterator
{
public:
    using eSphereCullCollisionIterator::eSphereCullCollisionIterator;

    bool ContainsPortal(const ePortal& portal, bool reversed) const
    {
        ++s_portalTests[&portal];
        return eSphereCullCollisionIterator::ContainsPortal(portal, reversed);
    }
    void HandleCollisionInfo(const eCollisionInfo& info, bool isStatic)
    {
        s_lockedWhileFiling = s_lockedWhileFiling && m_pWorld->IsLocked();
        eSphereCullCollisionIterator::HandleCollisionInfo(info, isStatic);
    }

    static std::map<const ePortal*, int> s_portalTests;
    static bool s_lockedWhileFiling;
};

std::map<const ePortal*, int> tCountingSphere::s_portalTests;
bool tCountingSphere::s_lockedWhileFiling = true;

mSphere Sphere(float x, float y, float z, float r)
{
    return mSphere(V(x, y, z), r);
}

class CullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tCullModel::Install();
        m_surface = m_scene.Surface();
    }
    void TearDown() override { tCullModel::Uninstall(); }

    // A static model at p whose mesh holds one list with a box of half-size 1 about its origin: it is reported
    // exactly when its room is walked and its sphere meets the volume.
    eStaticModel* Marker(const mVec3& p, const std::vector<eRoom*>& rooms)
    {
        eMeshShape* shape = nullptr;
        eStaticModel* model = m_scene.StaticModel(Frame(p.x, p.y, p.z), 1.8f, {m_surface}, &shape, rooms);
        BuildMeshShape(shape, {Box(-1, -1, -1, 1, 1, 1)}, {0}, &m_random);
        return model;
    }

    // The geometry of the static bin's records, in order.
    std::vector<const eGeom*> StaticGeoms() const
    {
        std::vector<const eGeom*> out;
        for (const tRecord& r : Records(m_bins, eCollisionCullBins::kStatic)) {
            out.push_back(r.geom);
        }
        return out;
    }

    void RunSphere(const mSphere& sphere, const eRoom* start, unsigned int mask = 1, unsigned int flags = 0)
    {
        SphereCull query(&m_scene.world, start, mask, flags, &m_bins, sphere);
        query.PreTraverse();
        query.TraverseWorld();
    }

    void RunBox(const mBox& box, const eRoom* start, unsigned int mask = 1, unsigned int flags = 0)
    {
        BoxCull query(&m_scene.world, start, mask, flags, &m_bins, box);
        query.PreTraverse();
        query.TraverseWorld();
    }

    tCullScene m_scene;
    tSurface* m_surface = nullptr;
    eCollisionCullBins m_bins;
    std::mt19937 m_random{56};
};

} // namespace

TEST(eCollisionCullPolicies, ContainmentTests)
{
    using C = mVolume::mContainment;
    const mSphere unit = Sphere(0, 0, 0, 1);
    const struct
    {
        mBox box;
        C expected;
    } sphereCases[] = {
        {Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), mVolume::kInside},
        {Box(0.5f, -0.1f, -0.1f, 2, 0.1f, 0.1f), mVolume::kOverlapping},
        {Box(1.5f, -0.1f, -0.1f, 2, 0.1f, 0.1f), mVolume::kApart},
        // Off a corner of the sphere's bounding cube: the sphere misses it, but no single axis shows that.
        {Box(0.8f, 0.8f, 0.8f, 1, 1, 1), mVolume::kOverlapping},
        {Box(-3, -3, -3, 3, 3, 3), mVolume::kOverlapping},
    };
    for (const auto& c : sphereCases) {
        EXPECT_EQ(eSphereCullCollisionIterator::SphereBox(unit, c.box), c.expected)
            << c.box.min.x << " " << c.box.max.x;
    }

    const mBox query = Box(0, 0, 0, 2, 2, 2);
    const struct
    {
        mBox box;
        C expected;
    } boxCases[] = {
        {Box(0, 0, 0, 2, 2, 2), mVolume::kInside},
        {Box(1, 1, 1, 3, 1.5f, 1.5f), mVolume::kOverlapping},
        // Touching faces overlap.
        {Box(2, 0, 0, 3, 1, 1), mVolume::kOverlapping},
        {Box(2.01f, 0, 0, 3, 1, 1), mVolume::kApart},
        {Box(-1, -1, -1, 3, 3, 3), mVolume::kOverlapping},
    };
    for (const auto& c : boxCases) {
        EXPECT_EQ(eBoxCullCollisionIterator::BoxBox(query, c.box), c.expected) << c.box.min.x << " " << c.box.max.x;
    }

    // The box query takes a sphere whose centre lies in it as wholly inside, whatever its radius.
    BoxCull box(nullptr, nullptr, 1, 0, nullptr, query);
    EXPECT_EQ(box.ContainsWorldSphere(Sphere(1, 1, 1, 50)), mVolume::kInside);
    EXPECT_EQ(box.ContainsWorldSphere(Sphere(3, 1, 1, 1.5f)), mVolume::kOverlapping);
    EXPECT_EQ(box.ContainsWorldSphere(Sphere(3, 1, 1, 0.5f)), mVolume::kApart);
    EXPECT_EQ(box.GetReferencePoint().x, 1.0f);
    EXPECT_STREQ(box.m_pName, "Cull Box");
    SphereCull sphere(nullptr, nullptr, 1, 0, nullptr, unit);
    EXPECT_EQ(sphere.ContainsWorldSphere(Sphere(0, 0, 0, 0)), mVolume::kApart);
    EXPECT_EQ(sphere.ContainsWorldSphere(Sphere(0.2f, 0, 0, 0.5f)), mVolume::kInside);
    EXPECT_STREQ(sphere.m_pName, "Cull Sphere");

    // Local volumes: the sphere's centre through the transposed basis, the box's bounds of its turned corners.
    const mOCS frame = Frame(10, 0, 0, 90);
    SphereCull moved(nullptr, nullptr, 1, 0, nullptr, Sphere(10, 2, 0, 1));
    moved.SetLocalToWorld(frame);
    EXPECT_NEAR(moved.m_localSphere.GetCenter().x, 2.0f, 1e-5f);
    EXPECT_NEAR(moved.m_localSphere.GetCenter().y, 0.0f, 1e-5f);
    EXPECT_EQ(moved.m_localSphere.GetRadius(), 1.0f);
    BoxCull turned(nullptr, nullptr, 1, 0, nullptr, Box(10, 0, 0, 11, 3, 1));
    turned.SetLocalToWorld(frame);
    EXPECT_NEAR(turned.m_localBox.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.m_localBox.max.x, 3.0f, 1e-5f);
    EXPECT_NEAR(turned.m_localBox.min.y, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.m_localBox.max.y, 0.0f, 1e-5f);
}

TEST_F(CullTest, StartRoomComesFromChildTreeThenBoxAndHullThenRoomSets)
{
    eRoom* parent = m_scene.Room(Box(0, 0, 0, 30, 10, 10));
    eRoom* left = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* middle = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    eRoom* far = m_scene.Room(Box(40, 0, 0, 50, 10, 10));
    tCullScene::Adopt(parent, {left, middle});
    m_scene.Set({parent});
    m_scene.Set({far});
    const eGeom* inParent = Marker(V(25, 5, 5), {parent});
    const eGeom* inLeft = Marker(V(5, 5, 5), {left});
    const eGeom* inMiddle = Marker(V(15, 5, 5), {middle});
    const eGeom* inFar = Marker(V(45, 5, 5), {far});
    const eGeom* inWorld = Marker(V(35, 5, 5), {});

    // The given room's child tree names the start room; no portals lead on.
    RunSphere(Sphere(5, 5, 5, 100), parent);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inLeft, inWorld}));
    // A room without children whose box holds the point.
    RunSphere(Sphere(15, 5, 5, 100), middle);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inMiddle, inWorld}));
    // Outside the given room: the room sets find the room, here the parent (its children do not hold it).
    RunSphere(Sphere(25, 5, 5, 100), far);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inParent, inWorld}));

    // In the box but outside the hull (the half x >= 15): not the start room.
    eBspTree* hull = new eBspTree(middle);
    hull->m_planes.SetSize(1, mPlane(1, 0, 0, 15));
    hull->m_nodes.SetSize(1, eBspNode());
    hull->m_nodes[0] = {0, eBspTree::kBackLeaf, eBspTree::kFrontLeaf};
    middle->m_pHull = hull;
    RunSphere(Sphere(12, 5, 5, 100), middle);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inParent, inWorld}));

    // No room holds the point: every set's tree is walked with the volume and its rooms entered, without
    // portals (the far room's portal leads to a room no set lists).
    eRoom* beyond = m_scene.Room(Box(50, 0, 0, 60, 10, 10));
    m_scene.Join(far, beyond, V(50, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    Marker(V(51, 5, 5), {beyond});
    RunSphere(Sphere(35, 5, 5, 20), nullptr);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inParent, inFar, inWorld}));
    // A volume that meets no room's box reaches only the world's own geometry.
    RunBox(Box(33, 3, 3, 37, 7, 7), nullptr);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inWorld}));
}

TEST_F(CullTest, PointOnPortalPlaneFacesOnlyThePlainReference)
{
    eRoom* a = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    // Plane x = 10 with a in front.
    m_scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    const eGeom* inA = Marker(V(5, 5, 5), {a});
    const eGeom* inB = Marker(V(15, 5, 5), {b});

    RunSphere(Sphere(10, 5, 5, 8), a);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inA, inB}));
    RunSphere(Sphere(10, 5, 5, 8), b);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inB}));
    // A portal the volume does not reach is not followed.
    RunSphere(Sphere(5, 5, 5, 3), a);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{inA}));
}

TEST_F(CullTest, RoomReachedTwiceHasItsGeometryOnceAndItsPortalsTwice)
{
    eRoom* a = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    eRoom* c = m_scene.Room(Box(0, 10, 0, 10, 20, 10));
    eRoom* d = m_scene.Room(Box(10, 10, 0, 20, 20, 10));
    eRoom* e = m_scene.Room(Box(20, 10, 0, 30, 20, 10));
    m_scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    m_scene.Join(a, c, V(0, 10, 0), V(1, 0, 0), V(0, 0, 1), 10, 10);
    m_scene.Join(b, d, V(10, 10, 0), V(1, 0, 0), V(0, 0, 1), 10, 10);
    m_scene.Join(c, d, V(10, 10, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    const ePortal* de = m_scene.Join(d, e, V(20, 10, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    const eGeom* inD = Marker(V(15, 15, 5), {d});
    // Filed in two rooms, and in reach of both paths.
    const eGeom* shared = Marker(V(20, 15, 5), {d, e});

    tCountingSphere::s_portalTests.clear();
    tCountingSphere::s_lockedWhileFiling = true;
    eCollisionIterator<tCountingSphere, 0> query(&m_scene.world, a, 1, 0, &m_bins, Sphere(5, 5, 5, 30));
    query.PreTraverse();
    query.TraverseWorld();

    const std::vector<const eGeom*> found = StaticGeoms();
    EXPECT_EQ(std::count(found.begin(), found.end(), inD), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), shared), 1);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(tCountingSphere::s_portalTests[de], 2);
    // The world was locked for the walk and no longer is; no room is left marked as being walked.
    EXPECT_TRUE(tCountingSphere::s_lockedWhileFiling);
    EXPECT_FALSE(m_scene.world.IsLocked());
    for (const eRoom* room : {a, b, c, d, e}) {
        EXPECT_FALSE(room->IsTraversing());
    }
}

TEST_F(CullTest, LineOfSightHitStopsAtTheNamedPoints)
{
    // A caller that sets both line-of-sight bits stops the walk after the first piece of a box tree's leaf,
    // except that the start room's first open portal is still followed once.
    eRoom* a = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    m_scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    eMeshShape* shape = nullptr;
    const eGeom* first = m_scene.StaticModel(Frame(7, 5, 5), 3.0f, {m_surface}, &shape, {a});
    BuildMeshShape(shape, {Box(-1, -1, -1, 0, 0, 0), Box(0, 0, 0, 1, 1, 1)}, {0, 0}, &m_random);
    Marker(V(6, 4, 5), {a});
    const eGeom* inB = Marker(V(11, 5, 5), {b});
    Marker(V(11, 6, 5), {});

    RunSphere(Sphere(8, 5, 5, 2.5f), a, 1, eCollisionQuery::kLineOfSight | eCollisionQuery::kHit);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{first, inB}));
    EXPECT_FALSE(m_scene.world.IsLocked());
    EXPECT_FALSE(a->IsTraversing());
    // Either bit alone runs the whole walk.
    RunSphere(Sphere(8, 5, 5, 2.5f), a, 1, eCollisionQuery::kLineOfSight);
    EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kStatic), 5);
    // A shape wholly inside the volume reports all its lists before the next stop check.
    RunSphere(Sphere(7, 5, 5, 20), a, 1, eCollisionQuery::kLineOfSight | eCollisionQuery::kHit);
    EXPECT_EQ(StaticGeoms(), (std::vector<const eGeom*>{first, first, inB}));
}

namespace {

// An oracle over one room: every piece's box is tested exactly against the query volume (in double precision,
// a piece counting as met only when it is met by a clear margin) and the walk must report each such piece.
class CullOracleTest : public CullTest
{
protected:
    struct Piece
    {
        tRecord record;
        // The piece's box in its shape's frame, and that frame; a convex collider has none and is met when
        // its model's sphere is.
        bool hasBox;
        mBox box;
        mOCS frame;
        const eGeom* geom;
    };

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_random); }

    mBox RandomBox(float spread, float minHalf, float maxHalf)
    {
        const mVec3 c = V(Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread));
        const mVec3 h = V(Uniform(minHalf, maxHalf), Uniform(minHalf, maxHalf), Uniform(minHalf, maxHalf));
        return Box(c.x - h.x, c.y - h.y, c.z - h.z, c.x + h.x, c.y + h.y, c.z + h.z);
    }

    static float FarthestCorner(const mBox& box)
    {
        float best = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const mVec3 p =
                V((i & 4) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 1) ? box.max.z : box.min.z);
            best = std::max(best, std::sqrt(p.Dot(p)));
        }
        return best;
    }

    mOCS RandomFrame(float spread)
    {
        return Frame(Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-180, 180),
                     Uniform(-80, 80), Uniform(-180, 180));
    }

    // Random lists in a mesh shape; their pieces are added with the shape's frame.
    void FillMesh(eMeshShape* shape, const eGeom* geom, const mOCS& frame, int lists, float spread, int collider,
                  bool isStatic, float* radius)
    {
        std::vector<mBox> boxes;
        for (int i = 0; i < lists; ++i) {
            boxes.push_back(RandomBox(spread, 0.2f, 3.0f));
        }
        BuildMeshShape(shape, boxes, std::vector<unsigned char>(boxes.size(), 0), &m_random);
        *radius = 0.0f;
        for (int i = 0; i < shape->m_triLists.GetSize(); ++i) {
            const mBox& box = shape->m_boxes[shape->m_triLists[i].m_nBox];
            *radius = std::max(*radius, FarthestCorner(box));
            Piece piece{{geom, shape, i, collider, 0}, true, box, frame, geom};
            (isStatic ? m_static : m_dynamic).push_back(piece);
        }
    }

    void Build()
    {
        m_room = m_scene.Room(Box(-80, -80, -80, 80, 80, 80));
        for (int m = 0; m < 5; ++m) {
            const mOCS frame = RandomFrame(40.0f);
            eMeshShape* shape = nullptr;
            eStaticModel* model = m_scene.StaticModel(frame, 1.0f, {m_surface}, &shape, {m_room});
            FillMesh(shape, model, frame, 30, 8.0f, 0, true, &model->m_fRadius);
        }
        // Tile heights from the tile index, within the map's range.
        auto heights = [](int tile, bool top) {
            const float base = -2.0f + static_cast<float>((tile * 7) % 5);
            return top ? base + 1.0f + static_cast<float>(tile % 3) : base;
        };
        for (int n : {8, 5, 6}) {
            const mOCS frame = Frame(Uniform(-30, 30), Uniform(-30, 30), Uniform(-10, 10), Uniform(-180, 180));
            eHeightmap* heightmap = m_scene.Heightmap(frame, n, 1.5f, -2.0f, 7.0f, m_surface, {m_room}, heights);
            const float tile = 4.0f * 1.5f;
            const float lo = -tile * static_cast<float>(n / 2);
            heightmap->m_fRadius = tile * static_cast<float>(n) * 1.5f + 7.0f;
            const eHeightmapTemplate* geomTemplate = eCollisionQuery::GetHeightmapTemplate(heightmap);
            for (int t = 0; t < n * n; ++t) {
                const int x = t % n;
                const int y = t / n;
                const mBox box =
                    Box(lo + tile * static_cast<float>(x), lo + tile * static_cast<float>(y), heights(t, false),
                        lo + tile * static_cast<float>(x + 1), lo + tile * static_cast<float>(y + 1), heights(t, true));
                m_static.push_back({{heightmap, geomTemplate->m_pCollision, t, 0, t}, true, box, frame, heightmap});
            }
        }
        for (int m = 0; m < 2; ++m) {
            const mOCS frame = RandomFrame(40.0f);
            tCullModel* model = m_scene.Model(frame, 1.0f, {m_room});
            model->m_surfaces = {cHandle(m_surface)};
            m_spheres.push_back(std::make_unique<eSphereShape>(nullptr));
            m_spheres.back()->SetRadius(1.0f);
            m_meshes.push_back(std::make_unique<eMeshShape>(nullptr));
            model->m_colliders = {m_spheres.back().get(), m_meshes.back().get()};
            mOCS offset = Frame(1, 2, 0, 30);
            mOCS meshFrame;
            meshFrame.Xform(offset, frame);
            model->m_colliderFrames = {frame, meshFrame};
            float meshRadius = 0.0f;
            FillMesh(m_meshes.back().get(), model, meshFrame, 20, 5.0f, 1, false, &meshRadius);
            model->m_fRadius = meshRadius + 3.0f;
            m_dynamic.push_back({{model, m_spheres.back().get(), 0, 0, 0}, false, mBox(), frame, model});
        }
    }

    static bool SphereMeets(const mSphere& sphere, const Piece& piece)
    {
        mVec3 c;
        c.XformInv(sphere.GetCenter(), piece.frame);
        double d2 = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double v = c[axis];
            const double lo = piece.box.min[axis];
            const double hi = piece.box.max[axis];
            const double d = v < lo ? lo - v : (v > hi ? v - hi : 0.0);
            d2 += d * d;
        }
        const double r = static_cast<double>(sphere.GetRadius()) - 1e-3;
        return r > 0.0 && d2 <= r * r;
    }

    // Separating-axis test of the world box against the piece's box under its frame.
    static bool BoxMeets(const mBox& query, const Piece& piece)
    {
        double q[3];
        double e[3];
        double c[3];
        double u[3][3];
        double h[3];
        mVec3 centre = V((piece.box.min.x + piece.box.max.x) * 0.5f, (piece.box.min.y + piece.box.max.y) * 0.5f,
                         (piece.box.min.z + piece.box.max.z) * 0.5f);
        mVec3 world;
        world.Xform(centre, piece.frame);
        for (int i = 0; i < 3; ++i) {
            q[i] = (static_cast<double>(query.min[i]) + query.max[i]) * 0.5;
            e[i] = (static_cast<double>(query.max[i]) - query.min[i]) * 0.5;
            c[i] = world[i];
            h[i] = (static_cast<double>(piece.box.max[i]) - piece.box.min[i]) * 0.5;
            for (int j = 0; j < 3; ++j) {
                u[i][j] = piece.frame[i][j];
            }
        }
        auto separated = [&](const double* axis) {
            const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            if (len < 1e-9) {
                return false;
            }
            double dist = 0.0;
            double reach = 0.0;
            for (int k = 0; k < 3; ++k) {
                dist += (c[k] - q[k]) * axis[k];
                reach += e[k] * std::fabs(axis[k]);
            }
            for (int i = 0; i < 3; ++i) {
                reach += h[i] * std::fabs(axis[0] * u[i][0] + axis[1] * u[i][1] + axis[2] * u[i][2]);
            }
            return std::fabs(dist) > reach - 1e-3 * len;
        };
        for (int k = 0; k < 3; ++k) {
            const double axis[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
            if (separated(axis) || separated(u[k])) {
                return false;
            }
            for (int i = 0; i < 3; ++i) {
                const double cross[3] = {axis[1] * u[i][2] - axis[2] * u[i][1], axis[2] * u[i][0] - axis[0] * u[i][2],
                                         axis[0] * u[i][1] - axis[1] * u[i][0]};
                if (separated(cross)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Checks one run: nothing reported twice, and every piece the predicate says is met is reported.
    template <class Meets> void Check(Meets meets, const char* what, int run)
    {
        for (eCollisionCullBins::eBin bin : {eCollisionCullBins::kStatic, eCollisionCullBins::kDynamic}) {
            std::vector<tRecord> found = Records(m_bins, bin);
            ASSERT_LT(found.size(), 500u);
            std::sort(found.begin(), found.end());
            ASSERT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end()) << what << " run " << run;
            for (const Piece& piece : bin == eCollisionCullBins::kStatic ? m_static : m_dynamic) {
                if (meets(piece)) {
                    ++m_met;
                    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), piece.record))
                        << what << " run " << run << " missed sub-part " << piece.record.subPart;
                }
            }
        }
    }

    eRoom* m_room = nullptr;
    std::vector<Piece> m_static;
    std::vector<Piece> m_dynamic;
    std::vector<std::unique_ptr<eSphereShape>> m_spheres;
    std::vector<std::unique_ptr<eMeshShape>> m_meshes;
    int m_met = 0;
};

} // namespace

TEST_F(CullOracleTest, NoPieceWhoseBoxMeetsTheVolumeIsMissed)
{
    Build();
    for (int run = 0; run < 400; ++run) {
        const mSphere sphere = Sphere(Uniform(-45, 45), Uniform(-45, 45), Uniform(-20, 20), Uniform(1, 15));
        RunSphere(sphere, m_room);
        Check(
            [&](const Piece& p) {
                return p.hasBox ? SphereMeets(sphere, p)
                                : mSphere(sphere.GetCenter(), sphere.GetRadius() - 1e-3f)
                                          .Contains(mSphere(p.geom->m_localToWorld.origin, p.geom->GetRadius())) !=
                                      mVolume::kApart;
            },
            "sphere", run);
        // Nothing beyond the query's own tests: each reported box passes the loose sphere-box test.
        for (const tRecord& r : Records(m_bins, eCollisionCullBins::kStatic)) {
            const auto it =
                std::find_if(m_static.begin(), m_static.end(), [&r](const Piece& p) { return p.record == r; });
            ASSERT_NE(it, m_static.end());
            mVec3 c;
            c.XformInv(sphere.GetCenter(), it->frame);
            EXPECT_NE(eSphereCullCollisionIterator::SphereBox(mSphere(c, sphere.GetRadius()), it->box),
                      mVolume::kApart);
        }

        const mVec3 centre = V(Uniform(-45, 45), Uniform(-45, 45), Uniform(-20, 20));
        const mVec3 half = V(Uniform(1, 12), Uniform(1, 12), Uniform(1, 12));
        const mBox box = Box(centre.x - half.x, centre.y - half.y, centre.z - half.z, centre.x + half.x,
                             centre.y + half.y, centre.z + half.z);
        RunBox(box, m_room);
        Check(
            [&](const Piece& p) {
                return p.hasBox ? BoxMeets(box, p)
                                : box.Contains(mSphere(p.geom->m_localToWorld.origin, p.geom->GetRadius() - 1e-3f)) !=
                                      mVolume::kApart;
            },
            "box", run);
    }
    // The queries did meet pieces.
    EXPECT_GT(m_met, 2000);
}

TEST_F(CullTest, WhollyInsideShapeReportsEveryListOnATakingSurfaceUntested)
{
    eRoom* room = m_scene.Room(Box(-50, -50, -50, 50, 50, 50));
    tSurface* other = m_scene.Surface(2);
    eMeshShape* shape = nullptr;
    const eGeom* model = m_scene.StaticModel(Frame(0, 0, 0), 3.0f, {m_surface, other}, &shape, {room});
    // The third list's box lies far from the model: only an untested report can include it.
    BuildMeshShape(shape, {Box(0, 0, 0, 1, 1, 1), Box(-1, -1, -1, 0, 0, 0), Box(900, 900, 900, 901, 901, 901)},
                   {0, 1, 0}, &m_random);

    RunSphere(Sphere(0, 0, 0, 10), room);
    std::vector<tRecord> found = Records(m_bins, eCollisionCullBins::kStatic);
    ASSERT_EQ(found.size(), 2u);
    std::set<int> lists;
    for (const tRecord& r : found) {
        EXPECT_EQ(r.geom, model);
        EXPECT_EQ(r.surface, 0);
        lists.insert(r.subPart);
    }
    // Lists are stored in leaf order; the two on surface 0 are the first and the far one.
    for (int i = 0; i < shape->m_triLists.GetSize(); ++i) {
        EXPECT_EQ(lists.count(i) == 1, shape->m_triLists[i].m_nSurface == 0) << i;
    }

    // A box whose volume holds the model's centre takes it as wholly inside, whatever its radius.
    RunBox(Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), room);
    EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kStatic), 2);
    // Partly inside, the lists' boxes are tested and the far one dropped. Here the sphere misses the near list's
    // box, which lies off a corner of the sphere's bounding cube, and still takes it as partly inside.
    RunSphere(Sphere(1.9f, 1.9f, 1.9f, 1.0f), room);
    found = Records(m_bins, eCollisionCullBins::kStatic);
    ASSERT_EQ(found.size(), 1u);
    const mBox& near = shape->m_boxes[shape->m_triLists[found[0].subPart].m_nBox];
    EXPECT_EQ(near.min.x, 0.0f);
    EXPECT_EQ(near.max.x, 1.0f);
}

TEST_F(CullTest, FullBinDropsWhileTheOtherFills)
{
    eRoom* room = m_scene.Room(Box(-50, -50, -50, 50, 50, 50));
    eMeshShape* shape = nullptr;
    const eGeom* model = m_scene.StaticModel(Frame(0, 0, 0), 2.0f, {m_surface}, &shape, {room});
    std::vector<mBox> boxes(503, Box(-1, -1, -1, 1, 1, 1));
    BuildMeshShape(shape, boxes, std::vector<unsigned char>(boxes.size(), 0), &m_random);
    tCullModel* dynamic = m_scene.Model(Frame(1, 0, 0), 1.0f, {room});
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    dynamic->m_surfaces = {cHandle(m_surface)};
    dynamic->m_colliders = {&sphere, &sphere, &sphere};
    dynamic->m_colliderFrames = {Frame(1, 0, 0), Frame(1, 1, 0), Frame(1, 2, 0)};

    RunSphere(Sphere(0, 0, 0, 20), room);
    ASSERT_EQ(m_bins.GetCount(eCollisionCullBins::kStatic), eCollisionCullBins::kBinSize);
    const std::vector<tRecord> found = Records(m_bins, eCollisionCullBins::kStatic);
    for (int i = 0; i < eCollisionCullBins::kBinSize; ++i) {
        EXPECT_EQ(found[static_cast<std::size_t>(i)], (tRecord{model, shape, i, 0, 0}));
    }
    EXPECT_EQ(
        Records(m_bins, eCollisionCullBins::kDynamic),
        (std::vector<tRecord>{{dynamic, &sphere, 0, 0, 0}, {dynamic, &sphere, 0, 1, 0}, {dynamic, &sphere, 0, 2, 0}}));
}

TEST_F(CullTest, IgnoreEntriesLeaveOutColliderOrGeometryAndWhatHangsBelow)
{
    eRoom* room = m_scene.Room(Box(-50, -50, -50, 50, 50, 50));
    eSphereShape sphere(nullptr);
    sphere.SetRadius(0.5f);
    tCullModel* parent = m_scene.Model(Frame(0, 0, 0), 3.0f, {room});
    tCullModel* child = m_scene.Model(Frame(0, 5, 0), 3.0f, {room});
    ASSERT_TRUE(parent->AddChild(child, -1));
    for (tCullModel* model : {parent, child}) {
        model->m_surfaces = {cHandle(m_surface)};
        model->m_colliders = {&sphere, &sphere, &sphere};
        model->m_colliderFrames = {model->m_localToWorld, model->m_localToWorld, model->m_localToWorld};
    }
    const struct
    {
        const eDynamicGeom* geom;
        int subObject;
        bool attached;
        std::vector<tRecord> expected;
    } cases[] = {
        {parent,
         1,
         true,
         {{parent, &sphere, 0, 0, 0},
          {parent, &sphere, 0, 2, 0},
          {child, &sphere, 0, 0, 0},
          {child, &sphere, 0, 2, 0}}},
        {parent, -1, true, {}},
        {child, -1, true, {{parent, &sphere, 0, 0, 0}, {parent, &sphere, 0, 1, 0}, {parent, &sphere, 0, 2, 0}}},
        {parent, 2, false, {{child, &sphere, 0, 0, 0}, {child, &sphere, 0, 1, 0}, {child, &sphere, 0, 2, 0}}},
    };
    for (const auto& c : cases) {
        SphereCull query(&m_scene.world, room, 1, 0, &m_bins, Sphere(0, 0, 0, 20));
        ASSERT_TRUE(query.m_ignore.Add(c.geom, c.subObject, c.attached));
        query.PreTraverse();
        query.TraverseWorld();
        EXPECT_EQ(Records(m_bins, eCollisionCullBins::kDynamic), c.expected) << c.subObject << " " << c.attached;
    }

    // Ten entries at most; the first that matches decides.
    eCollisionIgnore ignore;
    for (int i = 0; i < eCollisionIgnore::kMaxEntries; ++i) {
        EXPECT_TRUE(ignore.Add(parent, 7, true));
    }
    EXPECT_FALSE(ignore.Add(child, -1, false));
    EXPECT_EQ(ignore.GetCount(), eCollisionIgnore::kMaxEntries);
    int index = 0;
    EXPECT_FALSE(ignore.IsGeomIgnored(child, &index));
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(ignore.IsGeomIgnored(child, nullptr));
    EXPECT_FALSE(ignore.IsGeomIgnored(nullptr, &index));
    EXPECT_EQ(index, -1);
}

TEST_F(CullTest, SurfaceMasksAndFlagsLeavePiecesOut)
{
    eRoom* room = m_scene.Room(Box(-50, -50, -50, 50, 50, 50));
    tSurface* second = m_scene.Surface(2);
    tSurface* nonSolid = m_scene.Surface(3, eSurface::kNonSolid);
    eMeshShape* shape = nullptr;
    const eGeom* model = m_scene.StaticModel(Frame(0, 0, 0), 2.0f, {m_surface, second, nonSolid}, &shape, {room});
    BuildMeshShape(shape, {Box(0, 0, 0, 1, 1, 1), Box(0, 0, 0, 1, 1, 1), Box(0, 0, 0, 1, 1, 1)}, {0, 1, 2}, &m_random,
                   1);
    m_scene.Heightmap(Frame(10, 0, 0), 2, 1.0f, 0.0f, 1.0f, second, {room});
    tCullModel* dynamic = m_scene.Model(Frame(-10, 0, 0), 1.0f, {room});
    eSphereShape onFirst(nullptr);
    eSphereShape onSecond(nullptr);
    onFirst.SetRadius(0.5f);
    onSecond.SetRadius(0.5f);
    onSecond.m_nSurfaceIndex = 0xABCD0001u;
    dynamic->m_surfaces = {cHandle(m_surface), cHandle(second)};
    dynamic->m_colliders = {&onFirst, &onSecond};
    dynamic->m_colliderFrames = {Frame(-10, 0, 0), Frame(-10, 0, 0)};

    const struct
    {
        unsigned int mask;
        unsigned int flags;
        std::vector<int> surfaces;
        int dynamicCount;
    } cases[] = {
        {1, 0, {0, 2}, 1},
        {1, eCollisionQuery::kSkipNonSolid, {0}, 1},
        // Tiles report their index as their surface.
        {2, 0, {0, 1, 1, 2, 2, 3}, 1},
        {2, eCollisionQuery::kSkipNonSolid, {0, 1, 1, 2, 3}, 1},
        {2, eCollisionQuery::kSkipStatic, {}, 1},
        {3, eCollisionQuery::kSkipDynamic, {0, 0, 1, 1, 2, 2, 3}, 0},
        {4, 0, {}, 0},
    };
    for (const auto& c : cases) {
        RunSphere(Sphere(0, 0, 0, 30), room, c.mask, c.flags);
        std::vector<int> surfaces;
        for (const tRecord& r : Records(m_bins, eCollisionCullBins::kStatic)) {
            surfaces.push_back(r.geom == model ? shape->m_triLists[r.subPart].m_nSurface : r.surface);
        }
        std::sort(surfaces.begin(), surfaces.end());
        EXPECT_EQ(surfaces, c.surfaces) << c.mask << " " << c.flags;
        EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kDynamic), c.dynamicCount) << c.mask << " " << c.flags;
    }
    // The convex collider reports the low 16 bits of its shape's surface word.
    RunSphere(Sphere(0, 0, 0, 30), room, 2, eCollisionQuery::kSkipStatic);
    EXPECT_EQ(Records(m_bins, eCollisionCullBins::kDynamic), (std::vector<tRecord>{{dynamic, &onSecond, 0, 1, 1}}));
}

TEST_F(CullTest, HeightmapTilesQuarterFirstAndEveryTileOfAnyGrid)
{
    eRoom* room = m_scene.Room(Box(-100, -100, -100, 100, 100, 100));
    const eGeom* two = m_scene.Heightmap(Frame(0, 0, 0), 2, 1.0f, 0.0f, 1.0f, m_surface, {room});
    RunSphere(Sphere(0, 0, 0, 0.5f), room);
    std::vector<int> order;
    for (const tRecord& r : Records(m_bins, eCollisionCullBins::kStatic)) {
        EXPECT_EQ(r.geom, two);
        EXPECT_EQ(r.subPart, r.surface);
        order.push_back(r.subPart);
    }
    // The quarter at (x, y) first, then (x, y + h), (x + h, y), (x + h, y + h).
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 3}));

    // Grids whose side is not a power of two reach every tile; each tile sits at its own place.
    for (int n : {3, 5, 6, 7, 12}) {
        tCullScene scene;
        eRoom* only = scene.Room(Box(-100, -100, -100, 100, 100, 100));
        tSurface* surface = scene.Surface();
        scene.Heightmap(Frame(0, 0, 0), n, 1.0f, 0.0f, 1.0f, surface, {only});
        SphereCull all(&scene.world, only, 1, 0, &m_bins, Sphere(0, 0, 0, 150));
        all.TraverseWorld();
        std::set<int> tiles;
        for (const tRecord& r : Records(m_bins, eCollisionCullBins::kStatic)) {
            tiles.insert(r.subPart);
        }
        EXPECT_EQ(static_cast<int>(tiles.size()), n * n) << n;
        EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kStatic), n * n) << n;
        // The last tile's corner cell alone, from a small sphere at its centre.
        const float lo = -4.0f * static_cast<float>(n / 2);
        const float c = lo + 4.0f * static_cast<float>(n - 1) + 2.0f;
        SphereCull one(&scene.world, only, 1, 0, &m_bins, Sphere(c, c, 0.5f, 0.5f));
        one.TraverseWorld();
        EXPECT_EQ(Records(m_bins, eCollisionCullBins::kStatic).size(), 1u) << n;
        if (m_bins.GetCount(eCollisionCullBins::kStatic) == 1) {
            EXPECT_EQ(m_bins.GetRecord(eCollisionCullBins::kStatic, 0).m_nSubPartIndex, n * n - 1) << n;
        }
    }

    // A tile is always tested on its own heights, even under a wholly inside cell: one whose heights lie outside
    // the map's range is dropped although its cell is inside the box.
    tCullScene scene;
    eRoom* only = scene.Room(Box(-100, -100, -100, 100, 100, 100));
    scene.Heightmap(Frame(0, 0, 0), 2, 1.0f, 0.0f, 10.0f, scene.Surface(), {only},
                    [](int tile, bool top) { return tile == 3 ? (top ? 21.0f : 20.0f) : (top ? 1.0f : 0.0f); });
    BoxCull inside(&scene.world, only, 1, 0, &m_bins, Box(-20, -20, -1, 20, 20, 11));
    inside.TraverseWorld();
    std::vector<int> tiles;
    for (const tRecord& r : Records(m_bins, eCollisionCullBins::kStatic)) {
        tiles.push_back(r.subPart);
    }
    EXPECT_EQ(tiles, (std::vector<int>{0, 2, 1}));
}

TEST_F(CullTest, DynamicModelsReportMeshListsAndWholeColliders)
{
    eRoom* room = m_scene.Room(Box(-50, -50, -50, 50, 50, 50));
    eStaticModel* roomModel = nullptr;
    eMeshShape* roomShape = nullptr;
    roomModel = m_scene.RoomModel(room, {m_surface}, &roomShape);
    BuildMeshShape(roomShape, {Box(2, -1, -1, 4, 1, 1)}, {0}, &m_random);
    tCullModel* model = m_scene.Model(Frame(5, 0, 0), 4.0f, {room});
    eMeshShape mesh(nullptr);
    BuildMeshShape(&mesh, {Box(0, 0, 0, 1, 1, 1), Box(5, 5, 5, 6, 6, 6)}, {1, 1}, &m_random);
    eSphereShape sphere(nullptr);
    sphere.SetRadius(1.0f);
    model->m_surfaces = {cHandle(), cHandle(m_surface)};
    sphere.m_nSurfaceIndex = 1;
    model->m_colliders = {&sphere, &mesh, nullptr};
    model->m_colliderFrames = {Frame(5, 0, 0), Frame(6, 0, 0, 90), Frame(0, 0, 0)};

    tCullModel::s_frameRequests = 0;
    RunSphere(Sphere(5, 0, 0, 2.5f), room);
    // The mesh collider's lists are tested in its own frame: only the near one meets the sphere.
    int near = -1;
    for (int i = 0; i < mesh.m_triLists.GetSize(); ++i) {
        if (mesh.m_boxes[mesh.m_triLists[i].m_nBox].min.x == 0.0f) {
            near = i;
        }
    }
    EXPECT_EQ(Records(m_bins, eCollisionCullBins::kDynamic),
              (std::vector<tRecord>{{model, &sphere, 0, 0, 1}, {model, &mesh, near, 1, 1}}));
    EXPECT_EQ(tCullModel::s_frameRequests, 2);
    // The room's own model comes after the room's geometry, untested against the volume's sphere.
    EXPECT_EQ(Records(m_bins, eCollisionCullBins::kStatic), (std::vector<tRecord>{{roomModel, roomShape, 0, 0, 0}}));

    // Without an installed model class the stand-in is not walked.
    tCullModel::Uninstall();
    RunSphere(Sphere(5, 0, 0, 2.5f), room);
    EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kDynamic), 0);
    tCullModel::Install();
    // A geometry without the collision flag is never walked; a room's own model needs none.
    model->m_nGeomFlags &= static_cast<unsigned char>(~eGeom::kGeomCollidable);
    RunSphere(Sphere(5, 0, 0, 2.5f), room);
    EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kDynamic), 0);
    EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kStatic), 1);
}

TEST_F(CullTest, OverdeepTreesLeaveSubtreesOutAndLoopsEnd)
{
    eRoom* room = m_scene.Room(Box(-50, -50, -50, 50, 50, 50));
    eMeshShape* shape = nullptr;
    m_scene.StaticModel(Frame(0, 0, 0), 5.0f, {m_surface}, &shape, {room});
    // A chain 20 levels deep with two extra leaves per level: 41 pending entries where the stack holds 32.
    const int levels = 20;
    shape->m_boxes.SetSize(1, Box(-1, -1, -1, 1, 1, 1));
    shape->m_nodes.SetSize(1 + 3 * levels, eMeshShapeNode());
    shape->m_triLists.SetSize(2 * levels + 1, eMeshShapeTriList());
    int lists = 0;
    auto leaf = [&](int node) {
        shape->m_nodes[node].m_nWord = static_cast<unsigned short>(lists);
        shape->m_triLists[lists].m_nCountAndLast = 1 | eMeshShapeTriList::kLastInLeaf;
        ++lists;
    };
    int node = 0;
    for (int level = 0; level < levels; ++level) {
        const int first = 1 + 3 * level;
        shape->m_nodes[node].m_nWord = static_cast<unsigned short>(eMeshShapeNode::kChildMask | first);
        // The inner child is pushed last and popped first: the other two wait on the stack.
        leaf(first);
        leaf(first + 1);
        node = first + 2;
    }
    leaf(node);
    RunSphere(Sphere(0, 0, 0, 0.5f), room);
    const int reported = m_bins.GetCount(eCollisionCullBins::kStatic);
    EXPECT_GT(reported, 0);
    EXPECT_LT(reported, lists);

    // A node that names itself as its child ends the walk instead of spinning.
    shape->m_nodes.SetSize(1, eMeshShapeNode());
    shape->m_nodes[0].m_nWord = eMeshShapeNode::kChild0;
    RunSphere(Sphere(0, 0, 0, 0.5f), room);
    EXPECT_EQ(m_bins.GetCount(eCollisionCullBins::kStatic), 0);
}
