// Culling the world for a camera: the geometry bins, the start room, portal walks with their masks and
// marks, room trees, unplaced geometry, skies and static models; geometry destroyed during a locked cull;
// and generated worlds checked against a brute-force frustum test.

#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Headings that look along the axes.
constexpr float kEast = -90.0f;
constexpr float kNorth = 0.0f;

struct SkyCull
{
    const cObject* sky;
    unsigned int id;
};
std::vector<SkyCull> s_skyCulls;

void LogSkyCull(const cObject* sky, unsigned int id, const eCamera&, const mFrustum&, eCameraBins*)
{
    s_skyCulls.push_back({sky, id});
}

class WorldCullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tCullGeom::s_log.clear();
        s_skyCulls.clear();
        m_previousSky = eRoom::s_pSkyCull;
        eRoom::s_pSkyCull = &LogSkyCull;
        m_renderFlags = eCamera::s_nRenderFlags;
    }
    void TearDown() override
    {
        eRoom::s_pSkyCull = m_previousSky;
        eCamera::s_nRenderFlags = m_renderFlags;
        eGeom::CleanNeedsUpdateList();
    }

    // Culls the scene's world from eye along heading with the camera in room, into bins taking flags.
    void Cull(tScene& scene, eRoom* room, const mVec3& eye, float heading, unsigned short flags = 0x01,
              int overrideCount = 0, float opacity = 1.0f, float hfov = 90.0f)
    {
        tCullGeom::s_log.clear();
        m_camera.m_pRoom = room;
        m_camera.m_cameraToWorld.origin = eye;
        eCameraBins bins(flags, &scene.world);
        m_frustum = FrustumAt(eye, heading, hfov, 90.0f, 0.1f, 500.0f);
        scene.world.Cull(m_camera, m_frustum, eye, &bins, overrideCount, nullptr, opacity);
        EXPECT_FALSE(bins.m_bForceLayer);
        EXPECT_FALSE(scene.world.IsLocked());
    }

    eCamera m_camera;
    mFrustum m_frustum;
    eRoom::SkyCullFunc m_previousSky = nullptr;
    unsigned int m_renderFlags = 0;
};

// Three rooms in a row along x (a, b, c) and one north of b (d), with a geometry in the middle of each.
struct Corridor
{
    explicit Corridor(tScene& scene)
    {
        a = scene.Room(Box(0, 0, 0, 10, 10, 10));
        b = scene.Room(Box(10, 0, 0, 20, 10, 10));
        c = scene.Room(Box(20, 0, 0, 30, 10, 10));
        d = scene.Room(Box(10, 10, 0, 20, 20, 10));
        ab = scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
        bc = scene.Join(b, c, V(20, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
        bd = scene.Join(b, d, V(10, 10, 0), V(1, 0, 0), V(0, 0, 1), 10, 10);
        scene.Set({a, b, c, d})->AddToWorld(&scene.world);
        ga = scene.Geom(V(5, 5, 5), 0.5f);
        gb = scene.Geom(V(15, 5, 5), 0.5f);
        gc = scene.Geom(V(25, 5, 5), 0.5f);
        gd = scene.Geom(V(18, 14, 5), 0.5f);
    }
    eRoom *a, *b, *c, *d;
    ePortal *ab, *bc, *bd;
    tCullGeom *ga, *gb, *gc, *gd;
};

} // namespace

TEST_F(WorldCullTest, PortalWalksFollowActivePortalsThatTheirEntryAllows)
{
    tScene scene;
    Corridor w(scene);
    const mVec3 eye = V(2, 5, 5);
    Cull(scene, w.a, eye, kEast);
    for (const tCullGeom* g : {w.ga, w.gb, w.gc, w.gd}) {
        EXPECT_EQ(tCullGeom::Count(g), 1);
    }
    // Entered through ab (b's entry 0), b may follow only its portal 1 (bc).
    w.b->m_portalEntries[0] = static_cast<unsigned short>(eRoom::kPortalReverse | 0x0002);
    Cull(scene, w.a, eye, kEast);
    EXPECT_EQ(tCullGeom::Count(w.gc), 1);
    EXPECT_EQ(tCullGeom::Count(w.gd), 0);
    // The start room follows its portals whatever its entries say.
    w.b->m_portalEntries[0] = eRoom::kPortalReverse;
    Cull(scene, w.b, V(14, 5, 5), kEast, 0x01, 0, 1.0f, 170.0f);
    EXPECT_EQ(tCullGeom::Count(w.gc), 1);
    EXPECT_EQ(tCullGeom::Count(w.gd), 1);
    w.b->m_portalEntries[0] = eRoom::kPortalReverse | eRoom::kPortalMask;

    // An inactive portal blocks culling (but not filing: see the placement tests).
    w.bc->Activate(false);
    Cull(scene, w.a, eye, kEast);
    EXPECT_EQ(tCullGeom::Count(w.gb), 1);
    EXPECT_EQ(tCullGeom::Count(w.gc), 0);
    EXPECT_EQ(tCullGeom::Count(w.gd), 1);
    w.ab->Activate(false);
    Cull(scene, w.a, eye, kEast);
    EXPECT_EQ(tCullGeom::Count(w.ga), 1);
    EXPECT_EQ(tCullGeom::Count(w.gb), 0);
    EXPECT_EQ(tCullGeom::Count(w.gd), 0);

    // Looking away, nothing beyond the portal is in view: the portal's opening is clipped away.
    w.ab->Activate(true);
    Cull(scene, w.a, eye, -kEast);
    EXPECT_EQ(tCullGeom::Count(w.ga), 0);
    EXPECT_EQ(tCullGeom::Count(w.gb), 0);
}

TEST_F(WorldCullTest, AnOpeningWhoseEdgeLiesOnANarrowedSidePlaneIsSeenThrough)
{
    // Four rooms in a square joined by whole-wall portals, the eye in a on the diagonal through the edge the
    // four share: the view through ab (or ac) has a side plane through that edge, on which the far wall's
    // opening into d has two corners.
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = scene.Room(Box(10, 0, 0, 20, 10, 10));
    eRoom* c = scene.Room(Box(0, 10, 0, 10, 20, 10));
    eRoom* d = scene.Room(Box(10, 10, 0, 20, 20, 10));
    scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    scene.Join(a, c, V(0, 10, 0), V(1, 0, 0), V(0, 0, 1), 10, 10);
    scene.Join(b, d, V(10, 10, 0), V(1, 0, 0), V(0, 0, 1), 10, 10);
    scene.Join(c, d, V(10, 10, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    scene.Set({a, b, c, d})->AddToWorld(&scene.world);
    tCullGeom* gd = scene.Geom(V(15, 15, 5), 0.5f);
    for (const float hfov : {90.0f, 60.0f}) {
        for (const float along : {2.0f, 5.0f, 8.0f}) {
            SCOPED_TRACE(testing::Message() << "fov " << hfov << " eye at " << along);
            Cull(scene, a, V(along, along, 5), (kEast + kNorth) / 2, 0x01, 0, 1.0f, hfov);
            EXPECT_EQ(tCullGeom::Count(gd), 1);
        }
    }
}

TEST_F(WorldCullTest, AnEyeInADoorwaySeesTheRoomItLooksIntoAndBeyond)
{
    tScene scene;
    Corridor w(scene);
    // In the opening of ab, from a looking into b and on into c, and from b looking back into a.
    Cull(scene, w.a, V(10, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(w.gb), 1);
    EXPECT_EQ(tCullGeom::Count(w.gc), 1);
    EXPECT_EQ(tCullGeom::Count(w.ga), 0);
    Cull(scene, w.b, V(10, 5, 5), -kEast);
    EXPECT_EQ(tCullGeom::Count(w.ga), 1);
    EXPECT_EQ(tCullGeom::Count(w.gc), 0);
}

TEST_F(WorldCullTest, ThePortalAfterTheFifteenthIsNeverFollowed)
{
    for (const int slot : {14, 15}) {
        tScene scene;
        eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
        eRoom* b = scene.Room(Box(10, 0, 0, 20, 10, 10));
        for (int i = 0; i < slot; ++i) {
            // Portals with nothing behind them.
            scene.Join(a, nullptr, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
        }
        scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
        scene.Set({a, b})->AddToWorld(&scene.world);
        tCullGeom* g = scene.Geom(V(15, 5, 5), 0.5f);
        Cull(scene, a, V(2, 5, 5), kEast);
        EXPECT_EQ(tCullGeom::Count(g), slot == 14 ? 1 : 0) << slot;
    }
}

TEST_F(WorldCullTest, RoomsOnThePathAreNotEnteredAgain)
{
    // a sees b through p1; b lists p2 so that a lies beyond it in view again.
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = scene.Room(Box(10, 0, 0, 20, 10, 10));
    scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    scene.Join(b, a, V(15, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    scene.Set({a, b})->AddToWorld(&scene.world);
    a->m_pStaticModel = new tCullGeom(a);
    a->m_pStaticModel->m_nCullFlags = 0x01;
    Cull(scene, a, V(2, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(a->m_pStaticModel), 1);
    EXPECT_FALSE(a->IsTraversing());
    EXPECT_FALSE(b->IsTraversing());
}

TEST_F(WorldCullTest, FiledGeometryOncePerPassTheStaticModelEveryVisitTheSkyOnce)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = scene.Room(Box(10, 0, 0, 20, 10, 10));
    // Two openings in the wall x = 10: b is reached twice, each time with its own frustum.
    scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 4, 10);
    scene.Join(a, b, V(10, 0, 6), V(0, 0, 1), V(0, 1, 0), 4, 10);
    eRoomSet* set = scene.Set({a, b});
    eRoomEnvironment environment(nullptr);
    eRoomEnvironment sky(nullptr); // any live object stands for the sky
    cManager::Add(&environment);
    cManager::Add(&sky);
    environment.m_sky = cHandle(&sky);
    set->m_environment = cHandleT<eRoomEnvironment>(&environment);
    set->AddToWorld(&scene.world);
    tStaticTemplate model(nullptr);
    cManager::Add(&model);
    b->m_staticModelTemplate = cHandleT<eGeomTemplate>(&model);
    b->Reset(nullptr, false);
    ASSERT_NE(b->GetStaticModel(), nullptr);
    b->GetStaticModel()->m_nCullFlags = 0x01;
    // Far enough from the wall to be filed in b alone, and large enough to be seen through both openings.
    tCullGeom* g = scene.Geom(V(16, 5, 5), 2.5f);
    ASSERT_EQ(FiledRooms(g), std::vector<const eRoom*>{b});

    Cull(scene, a, V(2, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(g), 1);
    EXPECT_EQ(tCullGeom::Count(b->GetStaticModel()), 2);
    ASSERT_EQ(s_skyCulls.size(), 1u);
    EXPECT_EQ(s_skyCulls[0].sky, &sky);
    // The static model is culled without a frustum test of the room's.
    for (const tCullGeom::Record& r : tCullGeom::s_log) {
        if (r.geom == b->GetStaticModel()) {
            EXPECT_EQ(r.mask, mFrustum::kMaskRoot);
        }
    }
    // A room's own environment comes first; the world's default is not used for skies.
    eRoomEnvironment own(nullptr);
    cManager::Add(&own);
    own.m_sky = cHandle(&environment);
    a->m_environment = cHandleT<eRoomEnvironment>(&own);
    Cull(scene, a, V(2, 5, 5), kEast);
    ASSERT_EQ(s_skyCulls.size(), 3u);
    EXPECT_EQ(s_skyCulls[1].sky, &environment);
    EXPECT_EQ(s_skyCulls[2].sky, &sky);
    set->m_environment = cHandleT<eRoomEnvironment>();
    a->m_environment = cHandleT<eRoomEnvironment>();
    scene.world.m_defaultEnvironment = cHandleT<eRoomEnvironment>(&environment);
    Cull(scene, a, V(2, 5, 5), kEast);
    EXPECT_EQ(s_skyCulls.size(), 3u);
    scene.world.m_defaultEnvironment = cHandleT<eRoomEnvironment>();
    set->RemoveFromWorld(&scene.world);
    EXPECT_EQ(tCullGeom::Count(b->GetStaticModel()), 2);
    EXPECT_EQ(static_cast<tCullGeom*>(b->GetStaticModel())->m_removedFromWorld, 1);
}

TEST_F(WorldCullTest, BinsAreCulledFirstWithTheirLayersUnlessOverriddenOrRefused)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    scene.Set({a})->AddToWorld(&scene.world);
    tCullGeom bin0(nullptr);
    tCullGeom bin1(nullptr);
    tCullGeom bin2(nullptr);
    tCullGeom worldBin(nullptr);
    tCullGeom otherPass(nullptr);
    for (tCullGeom* g : {&bin0, &bin1, &bin2, &worldBin, &otherPass}) {
        g->m_nCullFlags = 0x01;
        g->m_localToWorld.origin = V(-500, -500, -500); // far out of view: bins take no frustum test
    }
    otherPass.m_nCullFlags = 0x02;
    worldBin.m_nGeomFlags |= eGeom::kGeomWorldBin;
    scene.world.AddBinGeom(&bin0, eWorld::kGeomBin0);
    scene.world.AddBinGeom(&bin1, eWorld::kGeomBin1);
    scene.world.AddBinGeom(&worldBin, eWorld::kGeomBin2);
    scene.world.AddBinGeom(&bin2, eWorld::kGeomBin2);
    scene.world.AddBinGeom(&otherPass, eWorld::kGeomBin2);
    tCullGeom* inRoom = scene.Geom(V(5, 5, 5), 0.5f);
    m_camera.m_fProjectionFar = 1024.0f;

    Cull(scene, a, V(2, 5, 5), kEast);
    ASSERT_EQ(tCullGeom::s_log.size(), 5u);
    const struct
    {
        const eGeom* geom;
        bool forced;
        int layer;
    } expected[] = {{&bin0, true, 0}, {&bin1, true, 6}, {&worldBin, false, 2}, {&bin2, false, 2}};
    for (int i = 0; i < 4; ++i) {
        const tCullGeom::Record& r = tCullGeom::s_log[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.geom, expected[i].geom);
        EXPECT_EQ(r.forced, expected[i].forced);
        EXPECT_EQ(r.layer, expected[i].layer);
        EXPECT_EQ(r.mask, mFrustum::kMaskRoot);
        const bool far = r.geom == &worldBin;
        const float farD = far ? -(m_frustum.planes[0].GetD() + 1024.0f) : m_frustum.planes[1].GetD();
        EXPECT_EQ(r.frustum.planes[1].GetD(), farD);
        EXPECT_EQ(r.frustum.planes[1].normal.x, m_frustum.planes[1].normal.x);
        EXPECT_EQ(r.frustum.planes[1].normal.y, m_frustum.planes[1].normal.y);
        EXPECT_EQ(r.frustum.planes[2].GetD(), m_frustum.planes[2].GetD());
    }
    EXPECT_EQ(tCullGeom::s_log[4].geom, inRoom);

    // Every layer culled: the other pass too.
    eCamera::s_nRenderFlags |= eCamera::kRenderCullAllLayers;
    Cull(scene, a, V(2, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(&otherPass), 1);
    eCamera::s_nRenderFlags = m_renderFlags;

    // Override materials, or a list that refuses 0x10, skip the bins; the rest still gets the count and
    // the opacity unchanged.
    Cull(scene, a, V(2, 5, 5), kEast, 0x01, 2, 0.25f);
    ASSERT_EQ(tCullGeom::s_log.size(), 1u);
    EXPECT_EQ(tCullGeom::s_log[0].geom, inRoom);
    EXPECT_EQ(tCullGeom::s_log[0].overrideCount, 2);
    EXPECT_EQ(tCullGeom::s_log[0].opacity, 0.25f);
    Cull(scene, a, V(2, 5, 5), kEast, 0x11);
    ASSERT_EQ(tCullGeom::s_log.size(), 1u);
    EXPECT_EQ(tCullGeom::s_log[0].geom, inRoom);

    for (tCullGeom* g : {&bin0, &bin1, &bin2, &worldBin, &otherPass}) {
        scene.world.UnlinkGeom(g);
    }
}

TEST_F(WorldCullTest, TheStartRoomIsTheCamerasRoomWhileItHoldsTheEyeElseTheRoomFoundForIt)
{
    tScene scene;
    // Two rooms side by side with no portal between them, and a third out of view.
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = scene.Room(Box(10, 0, 0, 20, 10, 10));
    eRoom* behind = scene.Room(Box(-20, 0, 0, -10, 10, 10));
    scene.Set({a, b, behind})->AddToWorld(&scene.world);
    tCullGeom* ga = scene.Geom(V(5, 5, 5), 0.5f);
    tCullGeom* gb = scene.Geom(V(15, 5, 5), 0.5f);
    tCullGeom* gBehind = scene.Geom(V(-15, 5, 5), 0.5f);
    tCullGeom* outside = scene.Geom(V(50, 5, 5), 0.5f);
    tCullGeom* outsideBehind = scene.Geom(V(-50, 5, 5), 0.5f);
    ASSERT_EQ(outside->m_pRoom, nullptr);

    // No camera room: every room in view through the trees, and the unplaced geometry in view.
    Cull(scene, nullptr, V(2, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(ga), 1);
    EXPECT_EQ(tCullGeom::Count(gb), 1);
    EXPECT_EQ(tCullGeom::Count(gBehind), 0);
    EXPECT_EQ(tCullGeom::Count(outside), 1);
    EXPECT_EQ(tCullGeom::Count(outsideBehind), 0);

    // The camera's room holds the eye: only what its portals show.
    Cull(scene, a, V(2, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(ga), 1);
    EXPECT_EQ(tCullGeom::Count(gb), 0);
    EXPECT_EQ(tCullGeom::Count(outside), 1);

    // The camera's room lost the eye: the start is found without a hint.
    Cull(scene, a, V(12, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(ga), 0);
    EXPECT_EQ(tCullGeom::Count(gb), 1);

    Cull(scene, a, V(12, 5, 5), -kEast);
    EXPECT_EQ(tCullGeom::Count(ga), 0);

    // Lost, and no room holds the eye: the trees again.
    Cull(scene, a, V(40, 5, 5), -kEast, 0x01, 0, 1.0f, 120.0f);
    EXPECT_EQ(tCullGeom::Count(ga), 1);
    EXPECT_EQ(tCullGeom::Count(gb), 1);
    EXPECT_EQ(tCullGeom::Count(outsideBehind), 1);
    EXPECT_EQ(tCullGeom::Count(outside), 0);
}

TEST_F(WorldCullTest, TreeCullingSkipsRoomsOutOfViewAndDoesNotDescendIntoChildRooms)
{
    tScene scene;
    eRoom* parent = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* child = scene.Room(Box(4, 4, 4, 6, 6, 6));
    tScene::Adopt(parent, {child});
    std::vector<eRoom*> row;
    for (int i = 0; i < 6; ++i) {
        row.push_back(scene.Room(Box(10.0f * i, 20, 0, 10.0f * i + 10, 30, 10)));
    }
    std::vector<eRoom*> all = row;
    all.push_back(parent);
    scene.Set(all)->AddToWorld(&scene.world);
    std::vector<tCullGeom*> geoms;
    for (eRoom* room : row) {
        mVec3 centre = V((room->m_bounds.min.x + room->m_bounds.max.x) * 0.5f, 25, 5);
        geoms.push_back(scene.Geom(centre, 0.5f));
        ASSERT_EQ(geoms.back()->m_pRoom, room);
    }
    tCullGeom* inChild = scene.Geom(V(5, 5, 5), 0.5f);
    ASSERT_EQ(inChild->m_pRoom, child);
    // Looking north from below the row's left end with a narrow view: the rooms to the right are out.
    Cull(scene, nullptr, V(5, -40, 5), kNorth, 0x01, 0, 1.0f, 20.0f);
    EXPECT_EQ(tCullGeom::Count(geoms[0]), 1);
    EXPECT_EQ(tCullGeom::Count(geoms[5]), 0);
    EXPECT_EQ(tCullGeom::Count(inChild), 0);
}

TEST_F(WorldCullTest, GeometryDestroyedDuringALockedCullLeavesEveryListItWasOn)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    scene.Set({a})->AddToWorld(&scene.world);
    // In the room's ring: the killer is culled first and destroys the next one.
    tCullGeom* killer = scene.Geom(V(5, 5, 5), 0.5f);
    auto roomVictim = std::make_unique<tCullGeom>(nullptr);
    roomVictim->m_fRadius = 0.5f;
    roomVictim->m_nCullFlags = 0x01;
    roomVictim->m_localToWorld.origin = V(6, 5, 5);
    roomVictim->m_pWorld = &scene.world;
    roomVictim->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    ASSERT_EQ(roomVictim->m_pRoom, a);
    killer->m_pVictim = roomVictim.release();

    // In the unplaced list: the killer is the head, its victim next.
    tCullGeom* unplacedKiller = scene.Geom(V(50, 5, 5), 0.5f);
    auto unplacedVictim = std::make_unique<tCullGeom>(nullptr);
    unplacedVictim->m_fRadius = 0.5f;
    unplacedVictim->m_nCullFlags = 0x01;
    unplacedVictim->m_localToWorld.origin = V(60, 5, 5);
    unplacedVictim->m_pWorld = &scene.world;
    unplacedVictim->SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    tCullGeom* last = scene.Geom(V(70, 5, 5), 0.5f);
    ASSERT_EQ(ListOf(scene.world.m_pUnplacedGeom),
              (std::vector<const eGeom*>{unplacedKiller, unplacedVictim.get(), last}));
    unplacedKiller->m_pVictim = unplacedVictim.release();

    // In a bin: the head destroys itself-adjacent geometry, the tail.
    tCullGeom binKiller(nullptr);
    binKiller.m_nCullFlags = 0x01;
    auto binVictim = std::make_unique<tCullGeom>(nullptr);
    binVictim->m_nCullFlags = 0x01;
    binVictim->m_pWorld = &scene.world;
    scene.world.AddBinGeom(&binKiller, eWorld::kGeomBin1);
    scene.world.AddBinGeom(binVictim.get(), eWorld::kGeomBin1);
    binKiller.m_pVictim = binVictim.release();

    Cull(scene, a, V(2, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::Count(killer), 1);
    EXPECT_EQ(tCullGeom::Count(unplacedKiller), 1);
    EXPECT_EQ(tCullGeom::Count(last), 1);
    EXPECT_EQ(tCullGeom::Count(&binKiller), 1);
    EXPECT_EQ(tCullGeom::s_log.size(), 4u);
    EXPECT_EQ(FiledRooms(killer), std::vector<const eRoom*>{a});
    EXPECT_EQ(a->m_pGeomLinks->m_pNextInRoom, a->m_pGeomLinks);
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), (std::vector<const eGeom*>{unplacedKiller, last}));
    EXPECT_EQ(ListOf(scene.world.m_pGeomBins[1]), std::vector<const eGeom*>{&binKiller});
    // A second pass finds the lists whole.
    Cull(scene, a, V(2, 5, 5), kEast);
    EXPECT_EQ(tCullGeom::s_log.size(), 4u);
    scene.world.UnlinkGeom(&binKiller);
}

// ---- Generated worlds ----

namespace {

// A grid of 10 x 10 x 10 rooms joined by a portal in every shared wall: a doorway, or the whole wall.
// Geometry lies at random inside the rooms.
struct Grid
{
    Grid(tScene& scene, int nx, int ny, bool wholeWalls, int geomsPerRoom, unsigned int seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> in(0.5f, 9.5f);
        std::uniform_real_distribution<float> radius(0.1f, 1.0f);
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                rooms.push_back(scene.Room(Box(10.0f * i, 10.0f * j, 0, 10.0f * i + 10, 10.0f * j + 10, 10)));
            }
        }
        const float lo = wholeWalls ? 0.0f : 3.0f;
        const float size = wholeWalls ? 10.0f : 4.0f;
        const float height = wholeWalls ? 10.0f : 7.0f;
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                eRoom* here = rooms[static_cast<std::size_t>(j * nx + i)];
                if (i + 1 < nx) {
                    scene.Join(here, rooms[static_cast<std::size_t>(j * nx + i + 1)],
                               V(10.0f * (i + 1), 10.0f * j + lo, 0), V(0, 0, 1), V(0, 1, 0), height, size);
                }
                if (j + 1 < ny) {
                    scene.Join(here, rooms[static_cast<std::size_t>((j + 1) * nx + i)],
                               V(10.0f * i + lo, 10.0f * (j + 1), 0), V(1, 0, 0), V(0, 0, 1), size, height);
                }
            }
        }
        scene.Set(rooms)->AddToWorld(&scene.world);
        for (eRoom* room : rooms) {
            for (int k = 0; k < geomsPerRoom; ++k) {
                const mVec3 p = V(room->m_bounds.min.x + in(rng), room->m_bounds.min.y + in(rng), in(rng));
                geoms.push_back(scene.Geom(p, radius(rng)));
            }
        }
    }

    std::vector<eRoom*> rooms;
    std::vector<tCullGeom*> geoms;
};

bool InFrustum(const mFrustum& f, const mVec3& p, float slack)
{
    for (const mPlane& plane : f.planes) {
        if (plane.Distance(p) < slack) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(WorldCullTest, OnGeneratedWorldsWhatIsCulledLiesWithinTheBruteForceFrustumTest)
{
    // A grid of rooms with doorways, and a grid and a row of rooms whose open walls make one convex space.
    // Where the walls are open every geometry whose centre is in view must be reached too, also when a side
    // plane of the view through one opening passes through the edge it shares with the next.
    const struct
    {
        int nx;
        int ny;
        bool wholeWalls;
        bool complete;
    } worlds[] = {{6, 5, false, false}, {6, 5, true, true}, {10, 1, true, true}};
    for (const auto& world : worlds) {
        tScene scene;
        Grid grid(scene, world.nx, world.ny, world.wholeWalls, 6, static_cast<unsigned int>(world.nx + world.ny));
        std::mt19937 rng(17);
        std::uniform_int_distribution<int> pick(0, static_cast<int>(grid.rooms.size()) - 1);
        std::uniform_real_distribution<float> in(1.0f, 9.0f);
        std::uniform_real_distribution<float> height(2.0f, 8.0f);
        std::uniform_real_distribution<float> heading(-180.0f, 180.0f);
        std::uniform_real_distribution<float> fov(40.0f, 100.0f);
        int culled = 0;
        int checked = 0;
        for (int trial = 0; trial < 60; ++trial) {
            eRoom* room = grid.rooms[static_cast<std::size_t>(pick(rng))];
            const mVec3 eye = V(room->m_bounds.min.x + in(rng), room->m_bounds.min.y + in(rng), height(rng));
            const float h = heading(rng);
            tCullGeom::s_log.clear();
            m_camera.m_pRoom = room;
            eCameraBins bins(0x01, &scene.world);
            // Heading only, a tall view and the eye a unit from the walls: the side planes cut portals
            // vertically and the top and bottom planes never reach a wall, so the rectangles through the
            // openings stay inside the camera's view.
            const mFrustum frustum = FrustumAt(eye, h, fov(rng), 170.0f, 0.1f, 45.0f);
            scene.world.Cull(m_camera, frustum, eye, &bins, 0, nullptr, 1.0f);
            std::set<const eGeom*> seen;
            for (const tCullGeom::Record& r : tCullGeom::s_log) {
                ASSERT_TRUE(seen.insert(r.geom).second) << "culled twice in one pass";
                ASSERT_NE(frustum.Clip(mSphere(r.geom->m_localToWorld.origin, r.geom->GetRadius() + 1e-3f),
                                       mFrustum::kMaskRoot),
                          0u)
                    << "culled but out of view, trial " << trial;
            }
            culled += static_cast<int>(seen.size());
            if (!world.complete) {
                continue;
            }
            for (const tCullGeom* g : grid.geoms) {
                if (InFrustum(frustum, g->m_localToWorld.origin, 1e-3f)) {
                    ++checked;
                    EXPECT_EQ(seen.count(g), 1u) << "in view but not culled, trial " << trial;
                }
            }
        }
        EXPECT_GT(culled, 100);
        if (world.complete) {
            EXPECT_GT(checked, 300);
        }
    }
}
