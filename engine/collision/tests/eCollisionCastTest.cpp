// Ray and sphere casts through the world: which rooms, portals and geometry the walk reaches, what the query
// flags and the ignore list leave out, when line of sight stops, the hit record in world space, and random
// casts against a brute-force test of every triangle and sphere.

#include "engine/collision/queries/eCastCollisionIterators.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/queries/eSphereCast.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/CastTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>

// A static model of a class derived from the static model: the walks collide exact classes only.
class tDerivedStaticModel : public eStaticModel
{
    SNOW_TYPE(tDerivedStaticModel)
public:
    explicit tDerivedStaticModel(cBase* owner) : eStaticModel(owner) {}
};
SNOW_DEFINE_TYPE(tDerivedStaticModel, eStaticModel, 749)

namespace {

using RayCast = eCollisionIterator<eRayCollisionIterator, 1>;
using SphereCast = eCollisionIterator<eSphereCollisionIterator, 1>;

// A ray cast that notes every piece it tests and every portal it asks about.
class tRecordingRay : public eRayCollisionIterator
{
public:
    using eRayCollisionIterator::eRayCollisionIterator;

    bool ContainsPortal(const ePortal& portal, bool reversed) const
    {
        ++s_portalTests;
        return eRayCollisionIterator::ContainsPortal(portal, reversed);
    }
    void HandleCollisionInfo(const eCollisionInfo& info, bool isStatic)
    {
        s_tested.push_back(info.m_pGeom);
        eRayCollisionIterator::HandleCollisionInfo(info, isStatic);
    }

    static int s_portalTests;
    static std::vector<const eGeom*> s_tested;
};

int tRecordingRay::s_portalTests = 0;
std::vector<const eGeom*> tRecordingRay::s_tested;

// A ray cast whose box answers are checked against the exact test of its current paths, each box as it is asked.
class tCheckedBoxRay : public eRayCollisionIterator
{
public:
    using eRayCollisionIterator::eRayCollisionIterator;

    mVolume::mContainment ContainsWorldBox(const mBox& box) const
    {
        return Checked(eRayCollisionIterator::ContainsWorldBox(box), m_worldPath.Intersect(box));
    }
    mVolume::mContainment ContainsLocalBox(const mBox& box) const
    {
        return Checked(eRayCollisionIterator::ContainsLocalBox(box), m_localPath.Intersect(box));
    }
    static mVolume::mContainment Checked(mVolume::mContainment answer, bool exact)
    {
        ++s_boxes;
        s_wrong += (answer != mVolume::kApart) != exact ? 1 : 0;
        return answer;
    }

    static int s_boxes;
    static int s_wrong;
};

int tCheckedBoxRay::s_boxes = 0;
int tCheckedBoxRay::s_wrong = 0;

class CastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tCullModel::Install();
        m_surface = m_scene.Surface();
        m_nonSolid = m_scene.Surface(1, eSurface::kNonSolid);
    }
    void TearDown() override { tCullModel::Uninstall(); }

    // Two triangles making a square of half-size half about the origin, its front facing along facing.
    static std::vector<tTri> SquareTris(const mVec3& facing, float half)
    {
        const mVec3 axis = std::fabs(facing.z) < 0.9f ? V(0, 0, 1) : V(1, 0, 0);
        mVec3 u;
        u.Cross(axis, facing);
        u.Normalize();
        mVec3 v;
        v.Cross(facing, u);
        auto corner = [&](float a, float b) { return V(u.x * a + v.x * b, u.y * a + v.y * b, u.z * a + v.z * b); };
        return {{corner(-half, -half), corner(half, -half), corner(half, half)},
                {corner(-half, -half), corner(half, half), corner(-half, half)}};
    }

    // A collidable static model at centre whose mesh is such a square, on the surface; filed in the rooms (the
    // world's own list when none).
    eStaticModel* Square(const mVec3& centre, const mVec3& facing, float half, const std::vector<eRoom*>& rooms,
                         tSurface* surface = nullptr)
    {
        eMeshShape* shape = nullptr;
        eStaticModel* model = m_scene.StaticModel(Frame(centre.x, centre.y, centre.z), 2.0f * half,
                                                  {surface != nullptr ? surface : m_surface}, &shape, rooms);
        FillMesh(shape, SquareTris(facing, half), 2, 2, &m_random);
        return model;
    }

    // Casts a ray with the recording policy.
    bool Record(const mVec3& origin, const mVec3& dir, float length, const eRoom* start, unsigned int flags = 0,
                unsigned int mask = 1)
    {
        tRecordingRay::s_portalTests = 0;
        tRecordingRay::s_tested.clear();
        m_hit = eRayHit();
        eCollisionIterator<tRecordingRay, 1> query(&m_scene.world, start, mask, flags, mRay(origin, dir, length),
                                                   &m_hit);
        query.PreTraverse();
        query.TraverseWorld();
        EXPECT_FALSE(m_scene.world.IsLocked());
        return query.m_bHit;
    }

    // What a plain ray cast hits first, or null.
    const eGeom* FirstHit(const mVec3& origin, const mVec3& dir, float length, unsigned int flags = 0,
                          const eRoom* start = nullptr)
    {
        m_hit = eRayHit();
        RayCast query(&m_scene.world, start, 1, flags, mRay(origin, dir, length), &m_hit);
        query.PreTraverse();
        query.TraverseWorld();
        return query.m_bHit ? m_hit.geom : nullptr;
    }

    static int Count(const eGeom* geom)
    {
        return static_cast<int>(std::count(tRecordingRay::s_tested.begin(), tRecordingRay::s_tested.end(), geom));
    }

    tCullScene m_scene;
    tSurface* m_surface = nullptr;
    tSurface* m_nonSolid = nullptr;
    eRayHit m_hit;
    std::mt19937 m_random{65};
};

} // namespace

TEST_F(CastTest, ARayOfNoLengthAnswersFalseAndLeavesTheResult)
{
    eRoom* room = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    m_scene.Set({room});
    Square(V(5, 5, 5), V(-1, 0, 0), 4, {room});
    eRayCast cast(1, V(1, 5, 5), V(1, 0, 0), 0.0f);
    cast.m_result.t = 123.0f;
    cast.m_result.subPart = 9;
    EXPECT_FALSE(cast.Intersect(&m_scene.world, nullptr));
    EXPECT_EQ(cast.m_result.t, 123.0f);
    EXPECT_EQ(cast.m_result.subPart, 9);
    EXPECT_EQ(cast.m_result.geom, nullptr);
    cast.m_ray.length = 10.0f;
    EXPECT_TRUE(cast.Intersect(&m_scene.world, nullptr));
    EXPECT_FLOAT_EQ(cast.m_result.t, 4.0f);
}

TEST_F(CastTest, TheIgnoreListKeepsTenGeometriesAndHidesWhatHangsBelowThem)
{
    eSweptTest test(1);
    EXPECT_EQ(test.m_nIgnoreCount, 0);
    EXPECT_TRUE(test.m_bSkipNonSolid);
    std::vector<std::unique_ptr<tCullModel>> models;
    for (int i = 0; i < 11; ++i) {
        models.push_back(std::make_unique<tCullModel>(nullptr));
        test.AddIgnoreGeom(models.back().get());
    }
    EXPECT_EQ(test.m_nIgnoreCount, 10);
    EXPECT_EQ(test.m_pIgnoreList[9], models[9].get());

    // A parent model with a sphere collider at x = 5 and a child below it with one at x = 3.
    eRoom* room = m_scene.Room(Box(-10, -10, -10, 10, 10, 10));
    m_scene.Set({room});
    eSphereShape ball(nullptr);
    ball.SetRadius(0.5f);
    tCullModel* parent = m_scene.Model(Frame(5, 0, 0), 1.0f, {room});
    tCullModel* child = m_scene.Model(Frame(3, 0, 0), 1.0f, {room});
    ASSERT_TRUE(parent->AddChild(child, -1));
    for (tCullModel* model : {parent, child}) {
        model->m_surfaces = {cHandle(m_surface)};
        model->m_colliders = {&ball};
    }
    parent->m_colliderFrames = {Frame(5, 0, 0)};
    child->m_colliderFrames = {Frame(3, 0, 0)};
    child->m_localToWorld = Frame(3, 0, 0);
    struct Case
    {
        const char* what;
        std::vector<tCullModel*> ignored;
        const eGeom* hit;
    };
    const Case cases[] = {
        {"nothing ignored", {}, child},
        {"the child", {child}, parent},
        {"the parent and what hangs below it", {parent}, nullptr},
    };
    for (const Case& c : cases) {
        eRayCast cast(1, V(0, 0, 0), V(1, 0, 0), 9.0f);
        for (tCullModel* model : c.ignored) {
            cast.AddIgnoreGeom(model);
        }
        EXPECT_EQ(cast.Intersect(&m_scene.world, nullptr), c.hit != nullptr) << c.what;
        EXPECT_EQ(cast.m_result.geom, c.hit) << c.what;
    }

    // A count written past ten by hand reads no further than the list.
    eRayCast overfull(1, V(0, 0, 0), V(1, 0, 0), 9.0f);
    for (int i = 0; i < eSweptTest::kMaxIgnoreGeoms; ++i) {
        overfull.AddIgnoreGeom(models[static_cast<std::size_t>(i)].get());
    }
    overfull.m_nIgnoreCount = eSweptTest::kMaxIgnoreGeoms + 2;
    EXPECT_TRUE(overfull.Intersect(&m_scene.world, nullptr));
    EXPECT_EQ(overfull.m_result.geom, child);
}

TEST_F(CastTest, SphereCastsOfNoRadiusOrLengthAnswerFalseAndLeaveTheResult)
{
    Square(V(2, 0, 0), V(-1, 0, 0), 5, {});
    const struct
    {
        float radius;
        mVec3 end;
    } cases[] = {{0.0f, V(5, 0, 0)}, {0.5f, V(0, 0, 0)}};
    for (const int mode : {eSphereCast::kCast, eSphereCast::kSlide}) {
        for (const auto& c : cases) {
            eSphereCast cast(1, V(0, 0, 0), c.end, c.radius, mode);
            cast.m_result.t = 7.0f;
            cast.m_result.point = V(1, 2, 3);
            EXPECT_FALSE(cast.Intersect(&m_scene.world, nullptr)) << mode << " " << c.radius;
            EXPECT_EQ(cast.m_result.t, 7.0f);
            EXPECT_EQ(cast.m_result.point.y, 2.0f);
            EXPECT_EQ(cast.m_result.geom, nullptr);
        }
    }
}

TEST_F(CastTest, SlidingSphereCastsEndWhereTheSphereStopped)
{
    const eStaticModel* wall = Square(V(5, 0, 0), V(-1, 0, 0), 20, {});
    // Free: the whole way, no hit, the point at the end.
    {
        eSphereCast cast(1, V(0, 0, 0), V(0, 8, 0), 1.0f, eSphereCast::kSlide);
        EXPECT_FALSE(cast.Intersect(&m_scene.world, nullptr));
        EXPECT_NEAR(cast.m_result.point.Distance(V(0, 8, 0)), 0.0f, 1e-4f);
        EXPECT_EQ(cast.m_result.geom, nullptr);
    }
    // At an angle to the wall: slid along it, with the wall's normal and surface.
    {
        eSphereCast cast(1, V(0, 0, 0), V(8, 8, 0), 1.0f, eSphereCast::kSlide);
        EXPECT_TRUE(cast.Intersect(&m_scene.world, nullptr));
        EXPECT_NEAR(cast.m_result.point.x, 4.0f, 1e-3f);
        EXPECT_NEAR(cast.m_result.point.y, 4.0f + 4.0f, 1e-3f);
        EXPECT_NEAR(cast.m_result.normal.x, -1.0f, 1e-4f);
        EXPECT_EQ(cast.m_result.geom, wall);
        EXPECT_EQ(cast.m_result.surface.Get(), m_surface);
        EXPECT_EQ(cast.m_result.subPart, 0);
    }
    // Cast mode stops at the first touch instead.
    {
        eSphereCast cast(1, V(0, 0, 0), V(8, 8, 0), 1.0f, eSphereCast::kCast);
        EXPECT_TRUE(cast.Intersect(&m_scene.world, nullptr));
        EXPECT_NEAR(cast.m_result.t, 4.0f * std::sqrt(2.0f), 1e-3f);
        EXPECT_NEAR(cast.m_result.point.Distance(V(4, 4, 0)), 0.0f, 1e-3f);
    }
}

TEST_F(CastTest, SlidingThroughNonSolidSurfacesReportsThemUnlessSkipped)
{
    Square(V(0, 4, 0), V(0, -1, 0), 5, {}, m_nonSolid);
    for (const bool skip : {false, true}) {
        eSphereCast cast(1, V(0, 0, 0), V(0, 8, 0), 1.0f, eSphereCast::kSlide);
        cast.m_bSkipNonSolid = skip;
        EXPECT_FALSE(cast.Intersect(&m_scene.world, nullptr)) << skip;
        EXPECT_NEAR(cast.m_result.point.Distance(V(0, 8, 0)), 0.0f, 1e-4f);
        // Reported contacts fill the rest of the result; skipped ones are never gathered.
        EXPECT_EQ(cast.m_result.surface.Get(), skip ? nullptr : m_nonSolid) << skip;
        EXPECT_NEAR(cast.m_result.normal.y, skip ? 0.0f : -1.0f, 1e-4f) << skip;
    }
}

TEST_F(CastTest, SphereCastsPassIgnoredModelsAndWhatHangsBelowThem)
{
    eSphereShape ball(nullptr);
    ball.SetRadius(0.5f);
    tCullModel* parent = m_scene.Model(Frame(6, 0, 0), 1.0f, {});
    tCullModel* child = m_scene.Model(Frame(3, 0, 0), 1.0f, {});
    ASSERT_TRUE(parent->AddChild(child, -1));
    for (tCullModel* model : {parent, child}) {
        model->m_surfaces = {cHandle(m_surface)};
        model->m_colliders = {&ball};
    }
    parent->m_colliderFrames = {Frame(6, 0, 0)};
    child->m_colliderFrames = {Frame(3, 0, 0)};
    child->m_localToWorld = Frame(3, 0, 0);
    const struct
    {
        const char* what;
        std::vector<tCullModel*> ignored;
        const eGeom* hit;
    } cases[] = {
        {"nothing ignored", {}, child},
        {"the child", {child}, parent},
        {"the parent and what hangs below it", {parent}, nullptr},
    };
    for (const int mode : {eSphereCast::kCast, eSphereCast::kSlide}) {
        for (const auto& c : cases) {
            eSphereCast cast(1, V(0, 0, 0), V(9, 0, 0), 0.25f, mode);
            for (tCullModel* model : c.ignored) {
                cast.AddIgnoreGeom(model);
            }
            EXPECT_EQ(cast.Intersect(&m_scene.world, nullptr), c.hit != nullptr) << mode << " " << c.what;
            EXPECT_EQ(cast.m_result.geom, c.hit) << mode << " " << c.what;
        }
    }
}

TEST_F(CastTest, FromNoRoomEveryRoomTheRayMeetsIsWalkedWithoutPortals)
{
    eRoom* a = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    eRoom* c = m_scene.Room(Box(40, 0, 0, 50, 10, 10));
    eRoom* d = m_scene.Room(Box(0, 20, 0, 10, 30, 10));
    m_scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    m_scene.Set({a, b});
    m_scene.Set({c, d});
    // Backs to the ray: tested but never hit, so nothing shortens the path.
    const eGeom* inA = Square(V(5, 5, 5), V(1, 0, 0), 2, {a});
    const eGeom* inB = Square(V(15, 5, 5), V(1, 0, 0), 2, {b});
    const eGeom* inC = Square(V(45, 5, 5), V(1, 0, 0), 2, {c});
    const eGeom* inD = Square(V(5, 25, 5), V(1, 0, 0), 2, {d});
    const eGeom* inWorld = Square(V(30, 5, 5), V(1, 0, 0), 2, {});

    EXPECT_FALSE(Record(V(-5, 5, 5), V(1, 0, 0), 60, nullptr));
    EXPECT_EQ(tRecordingRay::s_portalTests, 0);
    for (const eGeom* geom : {inA, inB, inC, inWorld}) {
        EXPECT_EQ(Count(geom), 1);
    }
    EXPECT_EQ(Count(inD), 0);
    // From inside room a the portal leads to b; c lies behind walls and is not reached.
    EXPECT_FALSE(Record(V(1, 5, 5), V(1, 0, 0), 60, nullptr));
    EXPECT_EQ(tRecordingRay::s_portalTests, 1);
    EXPECT_EQ(Count(inA) + Count(inB) + Count(inWorld), 3);
    EXPECT_EQ(Count(inC), 0);
}

TEST_F(CastTest, AGeometryInTwoRoomsIsTestedOnce)
{
    eRoom* a = m_scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    m_scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    m_scene.Set({a, b});
    const eGeom* shared = Square(V(10, 5, 5), V(1, 0, 0), 2, {a, b});
    EXPECT_FALSE(Record(V(1, 5, 5), V(1, 0, 0), 18, nullptr));
    EXPECT_EQ(Count(shared), 1);
    EXPECT_FALSE(Record(V(-1, 5, 5), V(1, 0, 0), 20, nullptr));
    EXPECT_EQ(Count(shared), 1);
}

TEST_F(CastTest, OnlyExactClassesWithTheCollisionFlagAreCollided)
{
    eRoom* room = m_scene.Room(Box(0, 0, 0, 30, 10, 10));
    m_scene.Set({room});
    eStaticModel* plain = Square(V(20, 5, 5), V(-1, 0, 0), 2, {room});
    // A derived static model nearer the ray's start, with the same collision mesh.
    eStaticModel* derived = new tDerivedStaticModel(nullptr);
    derived->m_pTemplate = plain->GetTemplate();
    derived->m_localToWorld = Frame(10, 5, 5);
    derived->m_fRadius = 4.0f;
    derived->m_nGeomFlags |= eGeom::kGeomCollidable;
    m_scene.File(derived, {room});
    EXPECT_EQ(FirstHit(V(1, 5, 5), V(1, 0, 0), 28), plain);
    // Without the collision flag the plain model is passed too.
    plain->m_nGeomFlags &= static_cast<unsigned char>(~eGeom::kGeomCollidable);
    EXPECT_EQ(FirstHit(V(1, 5, 5), V(1, 0, 0), 28), nullptr);
    delete derived;
}

TEST_F(CastTest, QueryFlagsHideTheirKinds)
{
    // Along y = 5 a row of targets, each 10 apart, every one facing the ray's start at x = 0.
    eRoom* room = m_scene.Room(Box(0, 0, -10, 100, 10, 10));
    m_scene.Set({room});
    const mVec3 back = V(-1, 0, 0);
    eMeshShape* roomShape = nullptr;
    const eGeom* roomModel = m_scene.RoomModel(room, {m_surface}, &roomShape);
    std::vector<tTri> roomTris = SquareTris(back, 2);
    for (tTri& t : roomTris) {
        for (mVec3* p : {&t.a, &t.b, &t.c}) {
            p->x += 10.0f;
            p->y += 5.0f;
        }
    }
    FillMesh(roomShape, roomTris, 2, 2, &m_random);
    const eGeom* nonSolidMesh = Square(V(20, 5, 0), back, 2, {room}, m_nonSolid);
    const eGeom* staticModel = Square(V(30, 5, 0), back, 2, {room});
    tCullModel* model = m_scene.Model(Frame(40, 5, 0), 2.0f, {room});
    eSphereShape ball(nullptr);
    ball.SetRadius(1.0f);
    eSphereShape nonSolidBall(nullptr);
    nonSolidBall.SetRadius(1.0f);
    nonSolidBall.m_nSurfaceIndex = 1;
    model->m_surfaces = {cHandle(m_surface), cHandle(m_nonSolid)};
    model->m_colliders = {&nonSolidBall, &ball};
    model->m_colliderFrames = {Frame(40, 5, 0), Frame(50, 5, 0)};
    model->m_fRadius = 12.0f;
    // A heightmap turned on its side so that its tiles face the ray: its first tile non-solid.
    eHeightmap* heightmap = m_scene.Heightmap(Frame(70, 5, 0, 0, 0, 90), 2, 1.0f, 0, 0, m_surface, {room});
    FillHeightmap(heightmap, [](float, float) { return 0.0f; });
    eHeightmapTemplate* terrain = static_cast<eHeightmapTemplate*>(heightmap->GetTemplate());
    heightmap->m_fRadius = 20.0f;

    // Which way a tile of the turned heightmap faces decides where the ray comes from.
    mVec3 facing;
    facing.XformVec(V(0, 0, 1), heightmap->GetLocalToWorld());
    const mVec3 toTerrain = V(-facing.x, -facing.y, -facing.z);
    const mVec3 terrainStart = V(70 + 5 * facing.x, 5 + 5 * facing.y + 1, 5 * facing.z + 1);

    // Each ray starts 9 short of one target and reaches no other.
    struct Case
    {
        const char* what;
        unsigned int flags;
        std::vector<const eGeom*> hits;
    };
    const Case cases[] = {
        {"nothing hidden", 0, {roomModel, nonSolidMesh, staticModel, model, model}},
        {"static hidden", eCollisionQuery::kSkipStatic, {nullptr, nullptr, nullptr, model, model}},
        {"dynamic hidden", eCollisionQuery::kSkipDynamic, {roomModel, nonSolidMesh, staticModel, nullptr, nullptr}},
        {"non-solid hidden", eCollisionQuery::kSkipNonSolid, {roomModel, nullptr, staticModel, nullptr, model}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            const float start = 1.0f + 10.0f * static_cast<float>(i);
            const eGeom* hit = FirstHit(V(start, 5, 0), V(1, 0, 0), 12, c.flags, room);
            EXPECT_EQ(hit, c.hits[static_cast<std::size_t>(i)]) << c.what << " from " << start;
        }
    }
    // The non-solid ball is collider 0, the solid one collider 1.
    EXPECT_EQ(FirstHit(V(31, 5, 0), V(1, 0, 0), 30, 0, room), model);
    EXPECT_EQ(m_hit.collider, 0);
    EXPECT_EQ(FirstHit(V(31, 5, 0), V(1, 0, 0), 30, eCollisionQuery::kSkipNonSolid, room), model);
    EXPECT_EQ(m_hit.collider, 1);

    // The heightmap: hidden with static geometry; its non-solid tile hidden with non-solid surfaces.
    ASSERT_EQ(FirstHit(terrainStart, toTerrain, 20, 0, room), heightmap);
    const int tile = m_hit.subPart;
    EXPECT_EQ(FirstHit(terrainStart, toTerrain, 20, eCollisionQuery::kSkipStatic, room), nullptr);
    terrain->m_tiles[tile].m_surface = cHandle(m_nonSolid);
    EXPECT_EQ(FirstHit(terrainStart, toTerrain, 20, 0, room), heightmap);
    EXPECT_EQ(FirstHit(terrainStart, toTerrain, 20, eCollisionQuery::kSkipNonSolid, room), nullptr);
    // A collision mask that shares no bit with a surface leaves it out too.
    m_hit = eRayHit();
    RayCast masked(&m_scene.world, room, 2, 0, mRay(V(1, 5, 0), V(1, 0, 0), 52), &m_hit);
    masked.PreTraverse();
    masked.TraverseWorld();
    EXPECT_FALSE(masked.m_bHit);
}

TEST_F(CastTest, TheNearestHitWinsWhateverWasReachedFirst)
{
    eRoom* room = m_scene.Room(Box(0, 0, 0, 40, 10, 10));
    m_scene.Set({room});
    // The far square is filed first, so it is tested first.
    const eGeom* far = Square(V(30, 5, 5), V(-1, 0, 0), 3, {room});
    const eGeom* near = Square(V(10, 5, 5), V(-1, 0, 0), 3, {room});
    ASSERT_TRUE(Record(V(1, 5, 5), V(1, 0, 0), 38, room));
    EXPECT_EQ(m_hit.geom, near);
    EXPECT_FLOAT_EQ(m_hit.t, 9.0f);
    EXPECT_EQ(tRecordingRay::s_tested, (std::vector<const eGeom*>{far, near}));
    // In line-of-sight mode the walk stops after the first hit.
    ASSERT_TRUE(Record(V(1, 5, 5), V(1, 0, 0), 38, room, eCollisionQuery::kLineOfSight));
    EXPECT_EQ(m_hit.geom, far);
    EXPECT_EQ(tRecordingRay::s_tested, (std::vector<const eGeom*>{far}));
}

TEST_F(CastTest, LineOfSightStopsAfterTheFirstHitButFollowsOnePortalOnce)
{
    // Room a holds a far wall and two portals across the ray: the first, at x = 20, into room b, whose wall
    // lies nearer than a's; the second, at x = 30, into room c. A wall on the world's own list turns its back
    // to the ray.
    eRoom* a = m_scene.Room(Box(0, 0, 0, 40, 10, 10));
    eRoom* b = m_scene.Room(Box(0, 20, 0, 40, 30, 10));
    eRoom* c = m_scene.Room(Box(0, 40, 0, 40, 50, 10));
    m_scene.Join(a, b, V(20, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    m_scene.Join(a, c, V(30, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    m_scene.Set({a});
    const eGeom* inA = Square(V(35, 5, 5), V(-1, 0, 0), 3, {a});
    const eGeom* inB = Square(V(25, 5, 5), V(-1, 0, 0), 3, {b});
    const eGeom* inC = Square(V(33, 5, 5), V(-1, 0, 0), 3, {c});
    const eGeom* inWorld = Square(V(12, 5, 5), V(1, 0, 0), 1, {});

    // Without line of sight: a's wall, then b's nearer one; c's portal is asked about and passed, its wall
    // lying beyond the hit; the world's list is walked last.
    ASSERT_TRUE(Record(V(5, 5, 5), V(1, 0, 0), 38, a));
    EXPECT_EQ(m_hit.geom, inB);
    EXPECT_FLOAT_EQ(m_hit.t, 20.0f);
    EXPECT_EQ(tRecordingRay::s_portalTests, 2);
    EXPECT_EQ(Count(inWorld), 1);
    // With it: a's wall is hit first, the first portal is still followed once and b's nearer wall is the
    // answer; the second portal, c and the world's list are never reached.
    ASSERT_TRUE(Record(V(5, 5, 5), V(1, 0, 0), 38, a, eCollisionQuery::kLineOfSight));
    EXPECT_EQ(tRecordingRay::s_tested, (std::vector<const eGeom*>{inA, inB}));
    EXPECT_EQ(m_hit.geom, inB);
    EXPECT_EQ(tRecordingRay::s_portalTests, 1);
    EXPECT_EQ(Count(inC), 0);
    EXPECT_EQ(Count(inWorld), 0);
    EXPECT_FALSE(a->IsTraversing());
    EXPECT_FALSE(b->IsTraversing());
}

TEST_F(CastTest, AChildRoomIsNotLeftBackIntoItsParent)
{
    // The parent holds a child room; portals join them both ways.
    eRoom* parent = m_scene.Room(Box(0, 0, 0, 20, 10, 10));
    eRoom* child = m_scene.Room(Box(10, 0, 0, 20, 10, 10));
    tCullScene::Adopt(parent, {child});
    m_scene.Join(parent, child, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    m_scene.Join(child, parent, V(15, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    m_scene.Set({parent});
    const eGeom* inParent = Square(V(5, 5, 5), V(1, 0, 0), 2, {parent});
    const eGeom* inChild = Square(V(18, 5, 5), V(-1, 0, 0), 2, {child});
    ASSERT_TRUE(Record(V(1, 5, 5), V(1, 0, 0), 19, parent));
    EXPECT_EQ(m_hit.geom, inChild);
    EXPECT_EQ(Count(inParent), 1);
    EXPECT_FALSE(parent->IsTraversing());
    EXPECT_FALSE(child->IsTraversing());
}

TEST_F(CastTest, HitsComeBackInWorldSpaceWithTheirPartColliderAndSurface)
{
    eRoom* room = m_scene.Room(Box(-50, -50, -50, 50, 50, 50));
    m_scene.Set({room});
    // A mesh turned a quarter round z at (10, 0, 0): its local square faces local -x, in the world -y.
    eMeshShape* shape = nullptr;
    tSurface* second = m_scene.Surface();
    eStaticModel* turned = m_scene.StaticModel(Frame(10, 0, 0, 90), 5.0f, {m_surface, second}, &shape, {room});
    std::vector<tTri> tris = SquareTris(V(-1, 0, 0), 3);
    tris.push_back(tris[0]);
    FillMesh(shape, tris, 2, 1, &m_random, [](int list) { return static_cast<unsigned char>(list); });
    mVec3 facing;
    facing.XformVec(V(-1, 0, 0), turned->GetLocalToWorld());
    mVec3 inPlane;
    inPlane.XformVec(V(0, 0.5f, 0.5f), turned->GetLocalToWorld());
    const mVec3 toward = V(-facing.x, -facing.y, -facing.z);
    const mVec3 target = V(10 + inPlane.x, inPlane.y, inPlane.z);
    ASSERT_TRUE(Record(V(target.x + 5 * facing.x, target.y + 5 * facing.y, target.z + 5 * facing.z), toward, 10, room));
    EXPECT_EQ(m_hit.geom, turned);
    EXPECT_NEAR(m_hit.t, 5.0f, 1e-4f);
    EXPECT_NEAR(m_hit.point.Distance(target), 0.0f, 1e-4f);
    EXPECT_NEAR(m_hit.normal.x, facing.x, 1e-5f);
    EXPECT_NEAR(m_hit.normal.y, facing.y, 1e-5f);
    EXPECT_NEAR(m_hit.normal.z, facing.z, 1e-5f);
    EXPECT_EQ(m_hit.collider, 0);
    // The surface is the one the model gives for the hit list's surface index.
    ASSERT_GE(m_hit.subPart, 0);
    ASSERT_LT(m_hit.subPart, shape->m_triLists.GetSize());
    const int surfaceIndex = shape->m_triLists[m_hit.subPart].m_nSurface;
    EXPECT_EQ(m_hit.surface.Get(), surfaceIndex == 0 ? static_cast<eSurface*>(m_surface) : second);
    // A dynamic model's collider reports its index and its frame's point.
    tCullModel* model = m_scene.Model(Frame(0, 20, 0), 3.0f, {room});
    eSphereShape ball(nullptr);
    ball.SetRadius(1.0f);
    model->m_surfaces = {cHandle(m_surface)};
    model->m_colliders = {nullptr, &ball};
    model->m_colliderFrames = {Frame(0, 0, 0), Frame(1, 20, 0)};
    ASSERT_TRUE(Record(V(1, 10, 0), V(0, 1, 0), 20, room));
    EXPECT_EQ(m_hit.geom, model);
    EXPECT_EQ(m_hit.collider, 1);
    EXPECT_EQ(m_hit.subPart, 0);
    EXPECT_NEAR(m_hit.point.y, 19.0f, 1e-5f);
    EXPECT_NEAR(m_hit.normal.y, -1.0f, 1e-5f);
}

// The walks' prepared box tests follow the paths: each shape's frame and every hit that shortens them. Squares
// in a row, turned and tilted, are cast at along and across the row, so later boxes are asked after hits.
TEST_F(CastTest, BoxTestsAnswerAsTheExactTestOfTheCurrentPath)
{
    eRoom* room = m_scene.Room(Box(-100, -100, -100, 100, 100, 100));
    m_scene.Set({room});
    for (int i = 0; i < 8; ++i) {
        eMeshShape* shape = nullptr;
        m_scene.StaticModel(Frame(8.0f * static_cast<float>(i) - 28.0f, 0, 0, 40.0f * static_cast<float>(i), 15.0f),
                            6.0f, {m_surface}, &shape, {room});
        std::vector<tTri> tris = SquareTris(V(-1, 0, 0), 3);
        for (const tTri& tri : SquareTris(V(0, 0.6f, -0.8f), 2)) {
            tris.push_back(tri);
        }
        FillMesh(shape, tris, 1, 1, &m_random);
    }
    // And one mesh holding a row of squares, so that boxes of the same shape are asked after its own hits.
    eMeshShape* row = nullptr;
    m_scene.StaticModel(Frame(0, 20, 0), 40.0f, {m_surface}, &row, {room});
    std::vector<tTri> rowTris;
    for (int i = 0; i < 12; ++i) {
        for (tTri tri : SquareTris(V(-1, 0, 0), 2)) {
            for (mVec3* corner : {&tri.a, &tri.b, &tri.c}) {
                corner->x += 5.0f * static_cast<float>(i) - 30.0f;
            }
            rowTris.push_back(tri);
        }
    }
    FillMesh(row, rowTris, 1, 1, &m_random);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    tCheckedBoxRay::s_boxes = 0;
    tCheckedBoxRay::s_wrong = 0;
    for (int r = 0; r < 300; ++r) {
        mVec3 dir = r % 2 == 0 ? V(1.0f, 0.2f * unit(m_random), 0.2f * unit(m_random))
                               : V(unit(m_random), unit(m_random), unit(m_random));
        if (r % 3 == 0) {
            dir.Set(1.0f, 0.02f * unit(m_random), 0.02f * unit(m_random));
        }
        dir.Normalize();
        const float y = r % 3 == 0 ? 20.0f : 0.0f;
        const mVec3 origin = V(-40.0f + 10.0f * unit(m_random), y + 2.0f * unit(m_random), 2.0f * unit(m_random));
        eRayHit hit;
        eCollisionIterator<tCheckedBoxRay, 1> query(&m_scene.world, room, 1, 0,
                                                    mRay(origin, dir, r % 7 == 0 ? -1.0f : 90.0f), &hit);
        query.PreTraverse();
        query.TraverseWorld();
        hits += query.m_bHit ? 1 : 0;
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(tCheckedBoxRay::s_boxes, 1000);
    EXPECT_EQ(tCheckedBoxRay::s_wrong, 0);
}

TEST_F(CastTest, EveryTileOfAGridOfAnySideCanBeHit)
{
    for (const int n : {1, 3, 5, 6, 7}) {
        SCOPED_TRACE(n);
        tCullScene scene;
        eHeightmap* heightmap = scene.Heightmap(Frame(0, 0, 0), n, 1.0f, 0, 0, m_surface, {});
        FillHeightmap(heightmap, [](float x, float y) { return 0.1f * x - 0.05f * y; });
        heightmap->m_fRadius = 8.0f * static_cast<float>(n);
        for (int tile = 0; tile < n * n; ++tile) {
            const float x = 4.0f * static_cast<float>(tile % n - n / 2) + 2.0f;
            const float y = 4.0f * static_cast<float>(tile / n - n / 2) + 2.0f;
            eRayHit hit;
            RayCast query(&scene.world, nullptr, 1, 0, mRay(V(x, y, 50), V(0, 0, -1), 100), &hit);
            query.PreTraverse();
            query.TraverseWorld();
            ASSERT_TRUE(query.m_bHit) << tile;
            EXPECT_EQ(hit.subPart, tile);
            EXPECT_NEAR(hit.point.z, 0.1f * x - 0.05f * y, 1e-4f);
            // From below the terrain the ray passes through.
            RayCast below(&scene.world, nullptr, 1, 0, mRay(V(x, y, -50), V(0, 0, 1), 100), &hit);
            below.PreTraverse();
            below.TraverseWorld();
            EXPECT_FALSE(below.m_bHit) << tile;
        }
    }
}

namespace {

// Two rooms side by side joined across their whole shared wall, static models in each and one in both, a
// room's own model, a dynamic model with sphere and mesh colliders and a heightmap on the world's own list:
// random casts must find what a test of every triangle and sphere finds.
class CastOracleTest : public CastTest
{
protected:
    void SetUp() override
    {
        CastTest::SetUp();
        eRoom* a = m_scene.Room(Box(0, 0, 0, 40, 40, 20));
        eRoom* b = m_scene.Room(Box(40, 0, 0, 80, 40, 20));
        m_scene.Join(a, b, V(40, 0, 0), V(0, 0, 1), V(0, 1, 0), 20, 40);
        m_scene.Set({a, b});
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
        // Static models: their triangles within their rooms, their frames turned at random.
        struct Placement
        {
            mBox box;
            std::vector<eRoom*> rooms;
        };
        const Placement placements[] = {
            {Box(2, 2, 2, 18, 18, 18), {a}},  {Box(20, 5, 1, 38, 35, 12), {a}},  {Box(5, 22, 3, 30, 38, 19), {a}},
            {Box(42, 2, 2, 78, 20, 18), {b}}, {Box(50, 22, 1, 75, 38, 15), {b}}, {Box(32, 10, 2, 48, 30, 18), {a, b}},
        };
        for (const Placement& p : placements) {
            const mVec3 centre = V((p.box.min.x + p.box.max.x) * 0.5f, (p.box.min.y + p.box.max.y) * 0.5f,
                                   (p.box.min.z + p.box.max.z) * 0.5f);
            const mOCS frame = Frame(centre.x, centre.y, centre.z, angle(m_random), angle(m_random), angle(m_random));
            std::vector<tTri> tris = RandomTris(150, p.box, 7.0f, &m_random);
            // Into the model's own space.
            for (tTri& t : tris) {
                for (mVec3* v : {&t.a, &t.b, &t.c}) {
                    mVec3 local;
                    local.XformInv(*v, frame);
                    local.w = 0.0f;
                    *v = local;
                }
            }
            eMeshShape* shape = nullptr;
            eStaticModel* model = m_scene.StaticModel(frame, 1.0f, {m_surface}, &shape, p.rooms);
            FillMesh(shape, tris, 3, 2, &m_random);
            model->m_fRadius = shape->m_fBoundingRadius + 1.0f;
            m_brute.AddMesh(model, shape, frame);
        }
        // Room b's own model.
        eMeshShape* roomShape = nullptr;
        eStaticModel* roomModel = m_scene.RoomModel(b, {m_surface}, &roomShape);
        FillMesh(roomShape, RandomTris(40, Box(41, 1, 1, 79, 39, 19), 6.0f, &m_random), 4, 3, &m_random);
        m_brute.AddMesh(roomModel, roomShape, mOCS::Identity());
        // A dynamic model in room a: four balls and a mesh collider.
        tCullModel* model = m_scene.Model(Frame(20, 20, 10), 16.0f, {a});
        model->m_surfaces = {cHandle(m_surface)};
        std::uniform_real_distribution<float> offset(-8.0f, 8.0f);
        for (int i = 0; i < 4; ++i) {
            auto ball = std::make_unique<eSphereShape>(nullptr);
            ball->SetRadius(1.0f + 0.5f * static_cast<float>(i));
            const mOCS frame = Frame(20 + offset(m_random), 20 + offset(m_random), 10 + 0.5f * offset(m_random));
            model->m_colliders.push_back(ball.get());
            model->m_colliderFrames.push_back(frame);
            m_brute.AddSphere(model, ball.get(), frame);
            m_balls.push_back(std::move(ball));
        }
        m_colliderMesh = std::make_unique<eMeshShape>(nullptr);
        FillMesh(m_colliderMesh.get(), RandomTris(30, Box(-5, -5, -5, 5, 5, 5), 3.0f, &m_random), 2, 2, &m_random);
        const mOCS meshFrame = Frame(22, 18, 9, 30, 10, 0);
        model->m_colliders.push_back(m_colliderMesh.get());
        model->m_colliderFrames.push_back(meshFrame);
        m_brute.AddMesh(model, m_colliderMesh.get(), meshFrame);
        // A 5 x 5 heightmap (not a power of two) turned a little, on the world's own list.
        eHeightmap* heightmap = m_scene.Heightmap(Frame(40, 20, 1, 20), 5, 1.6f, 0, 0, m_surface, {});
        std::uniform_real_distribution<float> bump(0.0f, 3.0f);
        std::vector<float> bumps(1000);
        for (float& v : bumps) {
            v = bump(m_random);
        }
        FillHeightmap(heightmap, [&bumps](float x, float y) {
            const int k = static_cast<int>(std::fabs(x * 7.0f + y * 13.0f)) % 1000;
            return bumps[static_cast<std::size_t>(k)];
        });
        heightmap->m_fRadius = 40.0f;
        const eHeightmapTemplate* terrain = static_cast<const eHeightmapTemplate*>(heightmap->GetTemplate());
        m_brute.AddHeightmap(heightmap, terrain->m_pCollision, heightmap->GetLocalToWorld());
    }

    // A random ray; outside only: starting outside both rooms.
    mRay RandomRay(bool outsideOnly = false)
    {
        std::uniform_real_distribution<float> x(-10.0f, 90.0f);
        std::uniform_real_distribution<float> y(-10.0f, 50.0f);
        std::uniform_real_distribution<float> z(-5.0f, 25.0f);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        std::uniform_real_distribution<float> length(1.0f, 120.0f);
        mVec3 dir;
        do {
            dir = V(d(m_random), d(m_random), d(m_random));
        } while (dir.Dot(dir) < 0.01f || dir.Dot(dir) > 1.0f);
        dir.Normalize();
        mVec3 origin;
        do {
            origin = V(x(m_random), y(m_random), z(m_random));
        } while (outsideOnly && origin.x > -2.0f && origin.x < 82.0f && origin.y > -2.0f && origin.y < 42.0f &&
                 origin.z > -2.0f && origin.z < 22.0f);
        return mRay(origin, dir, length(m_random));
    }

    tBruteForce m_brute;
    std::vector<std::unique_ptr<eSphereShape>> m_balls;
    std::unique_ptr<eMeshShape> m_colliderMesh;
};

} // namespace

TEST_F(CastOracleTest, RandomRaysFindWhatEveryTriangleAndSphereFind)
{
    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
        const mRay ray = RandomRay();
        const tBruteHit expected = m_brute.Ray(ray);
        eRayCast cast(1, ray.origin, ray.dir, ray.length);
        const bool hit = cast.Intersect(&m_scene.world, nullptr);
        ASSERT_EQ(hit, expected.hit) << i;
        if (hit) {
            ++hits;
            ASSERT_NEAR(cast.m_result.t, expected.t, 1e-4f * (1.0f + expected.t)) << i;
            EXPECT_NEAR(cast.m_result.normal.x, expected.normal.x, 1e-4f) << i;
            EXPECT_NEAR(cast.m_result.normal.y, expected.normal.y, 1e-4f) << i;
            EXPECT_NEAR(cast.m_result.normal.z, expected.normal.z, 1e-4f) << i;
            mVec3 along;
            along.AddScaled(ray.origin, ray.dir, cast.m_result.t);
            EXPECT_NEAR(cast.m_result.point.Distance(along), 0.0f, 1e-3f) << i;
        }
        // Line of sight answers whether anything is hit at all.
        eRayCast sight(1, ray.origin, ray.dir, ray.length);
        sight.m_bLineOfSight = true;
        ASSERT_EQ(sight.Intersect(&m_scene.world, nullptr), expected.hit) << i;
    }
    // Enough of both kinds to mean something.
    EXPECT_GT(hits, 2000);
    EXPECT_LT(hits, 9000);
}

TEST_F(CastOracleTest, RandomSphereCastsFindTheFirstTouch)
{
    // A sphere moving inside a room can reach past a wall without its centre's path crossing a portal, which
    // the walk by design does not follow: the casts start outside the rooms, whose boxes the walk grows by the
    // radius.
    int hits = 0;
    int sooner = 0;
    std::uniform_real_distribution<float> radius(0.1f, 2.0f);
    for (int i = 0; i < 2000; ++i) {
        const mRay path = RandomRay(true);
        const float r = radius(m_random);
        const tBruteHit expected = m_brute.Sphere(path, r);
        eRayHit hit;
        SphereCast query(&m_scene.world, nullptr, 1, 0, path, r, &hit);
        query.PreTraverse();
        query.TraverseWorld();
        ASSERT_EQ(query.m_bHit, expected.hit) << i;
        if (query.m_bHit) {
            ++hits;
            // A triangle sweep answers an edge it meets before trying the corners, so a corner touched sooner
            // shows only once the path has been cut short: the walk, which cuts the path at every hit, can find
            // a touch nearer than the whole path's sweeps do, never a farther one, and every touch it finds is
            // one the sweeps find along a path that ends there.
            ASSERT_LE(hit.t, expected.t + 1e-4f * (1.0f + expected.t)) << i;
            if (hit.t < expected.t - 1e-4f * (1.0f + expected.t)) {
                ++sooner;
                mRay cut = path;
                cut.length = hit.t + 1e-3f;
                const tBruteHit confirmed = m_brute.Sphere(cut, r);
                ASSERT_TRUE(confirmed.hit) << i;
                ASSERT_NEAR(confirmed.t, hit.t, 1e-4f * (1.0f + hit.t)) << i;
            }
        }
    }
    EXPECT_GT(hits, 200);
    EXPECT_LT(sooner, hits / 10);
}

TEST_F(CastOracleTest, SphereCastRequestsFindTheFirstTouchWithItsNormal)
{
    int hits = 0;
    std::uniform_real_distribution<float> radius(0.1f, 2.0f);
    for (int i = 0; i < 1000; ++i) {
        const mRay path = RandomRay(true);
        const float r = radius(m_random);
        const tBruteHit expected = m_brute.Sphere(path, r);
        mVec3 end;
        end.AddScaled(path.origin, path.dir, path.length);
        eSphereCast cast(1, path.origin, end, r, eSphereCast::kCast);
        const bool hit = cast.Intersect(&m_scene.world, nullptr);
        ASSERT_EQ(hit, expected.hit) << i;
        if (!hit) {
            continue;
        }
        ++hits;
        // As above: a nearer touch than the whole path's sweeps is one they find along the path cut there.
        tBruteHit confirmed = expected;
        if (cast.m_result.t < expected.t - 1e-4f * (1.0f + expected.t)) {
            mRay cut = path;
            cut.length = cast.m_result.t + 1e-3f;
            confirmed = m_brute.Sphere(cut, r);
            ASSERT_TRUE(confirmed.hit) << i;
        }
        ASSERT_NEAR(cast.m_result.t, confirmed.t, 1e-3f * (1.0f + confirmed.t)) << i;
        EXPECT_NEAR(cast.m_result.normal.Dot(confirmed.normal), 1.0f, 1e-3f) << i;
        EXPECT_EQ(cast.m_result.geom, confirmed.geom) << i;
        mVec3 centre;
        centre.AddScaled(path.origin, path.dir, cast.m_result.t);
        EXPECT_NEAR(cast.m_result.point.Distance(centre), 0.0f, 2e-3f) << i;
    }
    EXPECT_GT(hits, 100);
}
