// The world: its lists, cull ids, placement of geometry and volumes in rooms, point look-up, volume
// queries and the emitters the listeners hear.

#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "engine/world/scene/eVolume.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/scene/eWorldList.h"
#include "engine/world/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using Rooms = std::vector<const eRoom*>;
using Geoms = std::vector<const eGeom*>;

class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tCullGeom::s_log.clear();
        m_geomFree = eRoomGeomLinkMgr::s_pLinkMgr->GetFreeCount();
        m_volumeFree = eRoomVolumeLinkMgr::s_pLinkMgr->GetFreeCount();
    }
    void TearDown() override
    {
        eGeom::CleanNeedsUpdateList();
        EXPECT_EQ(eGeom::s_pFirstUpdate, nullptr);
    }
    // Every record taken by the test has been given back.
    void ExpectRecordsReturned() const
    {
        EXPECT_EQ(eRoomGeomLinkMgr::s_pLinkMgr->GetFreeCount(), m_geomFree);
        EXPECT_EQ(eRoomVolumeLinkMgr::s_pLinkMgr->GetFreeCount(), m_volumeFree);
    }

    int m_geomFree = 0;
    int m_volumeFree = 0;
};

// A hub room [0,10]^3 with n small rooms beyond its walls, each through its own portal on the hub's walls
// (portals of 2 x 2, two per wall, hub in front). A sphere at the hub's centre with a radius of 8 reaches
// every portal.
struct Hub
{
    explicit Hub(tScene& scene, int n)
    {
        hub = scene.Room(Box(0, 0, 0, 10, 10, 10));
        std::vector<eRoom*> all{hub};
        // The wall x = 10 seen from inside: n = -x = z cross y.
        const struct
        {
            mVec3 origin;
            mVec3 ex;
            mVec3 ez;
            mBox box;
        } walls[] = {
            {V(10, 1, 1), V(0, 0, 1), V(0, 1, 0), Box(10, 0, 0, 12, 4, 4)},
            {V(10, 6, 6), V(0, 0, 1), V(0, 1, 0), Box(10, 5, 5, 12, 9, 9)},
            {V(0, 1, 1), V(0, 1, 0), V(0, 0, 1), Box(-2, 0, 0, 0, 4, 4)},
            {V(0, 6, 6), V(0, 1, 0), V(0, 0, 1), Box(-2, 5, 5, 0, 9, 9)},
            {V(1, 10, 1), V(1, 0, 0), V(0, 0, 1), Box(0, 10, 0, 4, 12, 4)},
            {V(6, 10, 6), V(1, 0, 0), V(0, 0, 1), Box(5, 10, 5, 9, 12, 9)},
            {V(1, 0, 1), V(0, 0, 1), V(1, 0, 0), Box(0, -2, 0, 4, 0, 4)},
            {V(6, 0, 6), V(0, 0, 1), V(1, 0, 0), Box(5, -2, 5, 9, 0, 9)},
        };
        for (int i = 0; i < n; ++i) {
            eRoom* side = scene.Room(walls[i].box);
            scene.Join(hub, side, walls[i].origin, walls[i].ex, walls[i].ez, 2, 2);
            sides.push_back(side);
            all.push_back(side);
        }
        set = scene.Set(all);
        set->AddToWorld(&scene.world);
    }

    eRoom* hub;
    std::vector<eRoom*> sides;
    eRoomSet* set;
};

// The geometry a room's ring files, in ring order.
Geoms FiledIn(const eRoom* room)
{
    Geoms out;
    eRoomGeomLink::RoomRing::Walk walk(room->m_pGeomLinks);
    while (const eRoomGeomLink* link = walk.Next()) {
        out.push_back(link->m_pObject);
    }
    return out;
}

// The world's geometry lists: the unplaced list and the three bins.
struct WorldLists
{
    explicit WorldLists(eWorld& world)
        : heads{&world.m_pUnplacedGeom, &world.m_pGeomBins[0], &world.m_pGeomBins[1], &world.m_pGeomBins[2]}
    {
    }
    // Whether a head names g (which may be gone: only the address is compared).
    bool Names(const eGeom* g) const
    {
        return std::any_of(std::begin(heads), std::end(heads), [g](eGeom** head) { return *head == g; });
    }
    std::vector<Geoms> Members() const
    {
        std::vector<Geoms> out;
        for (eGeom** head : heads) {
            out.push_back(ListOf(*head));
        }
        return out;
    }

    eGeom** heads[4];
};

// An active geometry of the world outside every room, put on a list by hand, as the weather and decal
// systems put theirs on the bins.
std::unique_ptr<tCullGeom> GeomOn(eWorld& world, eGeom*& head, unsigned char flags = eGeom::kGeomActive)
{
    auto g = std::make_unique<tCullGeom>(nullptr);
    g->m_pWorld = &world;
    g->m_fRadius = 1.0f;
    g->m_localToWorld.origin = V(50, 5, 5);
    g->m_nGeomFlags = static_cast<unsigned char>(g->m_nGeomFlags | flags);
    eGeom::AppendToList(head, g.get());
    return g;
}

} // namespace

TEST(eWorldTypes, RegistrationsCarryTheirIdsDirectoriesAndFlags)
{
    const struct
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
        const char* directory;
        const char* extension;
        unsigned int flags;
    } cases[] = {
        {eRoom::Type(), 540, cObject::Type(), "Rooms", "rm", 3},
        {ePortal::Type(), 542, cObject::Type(), "Portals", "prt", 3},
        {eRoomSet::Type(), 546, cObject::Type(), "RoomSets", "rst", 3},
        {eVolume::Type(), 56, cBase::Type(), nullptr, nullptr, 0},
        {eDynamicFluid::Type(), 601, eDynamicGeom::Type(), nullptr, nullptr, 0},
        {eFluidVolume::Type(), 603, cBase::Type(), nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->GetTypeId(), c.id);
        EXPECT_EQ(c.type->GetParentType(), c.parent) << c.id;
        EXPECT_NE(c.type->GetNewFunc(), nullptr) << c.id;
        EXPECT_EQ(c.type->GetFlags(), c.flags) << c.id;
        if (c.directory != nullptr) {
            EXPECT_STREQ(c.type->GetDataDirectory(), c.directory);
            EXPECT_STREQ(c.type->GetFileExtension(), c.extension);
        }
        EXPECT_EQ(cType::FromId(static_cast<int>(c.id)), c.type);
    }
    // The two record pools of the program, built at start-up.
    EXPECT_EQ(eRoomGeomLinkMgr::s_pLinkMgr->GetCount(), 2000);
    EXPECT_EQ(eRoomVolumeLinkMgr::s_pLinkMgr->GetCount(), 200);
    EXPECT_STREQ(eRoomGeomLinkMgr::s_linkPool->GetName(), "GeomLinkManager");
    EXPECT_STREQ(eRoomVolumeLinkMgr::s_linkPool->GetName(), "VolumeLinkManager");
    // Records come from the head of the free ring and go back at its tail.
    eRoomGeomLink* first = eRoomGeomLinkMgr::s_pLinkMgr->Take();
    eRoomGeomLink* second = eRoomGeomLinkMgr::s_pLinkMgr->Take();
    EXPECT_EQ(first->m_pNextInRoom, nullptr);
    eRoomGeomLinkMgr::s_pLinkMgr->Return(first);
    std::vector<eRoomGeomLink*> rest;
    while (eRoomGeomLink* link = eRoomGeomLinkMgr::s_pLinkMgr->Take()) {
        rest.push_back(link);
    }
    EXPECT_EQ(rest.back(), first);
    eRoomGeomLinkMgr::s_pLinkMgr->Return(second);
    for (eRoomGeomLink* link : rest) {
        eRoomGeomLinkMgr::s_pLinkMgr->Return(link);
    }
    EXPECT_EQ(eRoomGeomLinkMgr::s_pLinkMgr->GetFreeCount(), 2000);
}

TEST(eWorldCullId, RunsFromOneInAFreshProcess)
{
    // A child process that runs only this test: nothing else has taken an id there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const unsigned int first = eWorld::GetNextCullId();
            const unsigned int second = eWorld::GetNextCullId();
            std::exit(first == 1 && second == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const unsigned int a = eWorld::GetNextCullId();
    EXPECT_EQ(eWorld::GetNextCullId(), a + 1);
}

TEST_F(WorldTest, ListsAppendAtTheTailAndRemovingTheHeadMovesIt)
{
    eWorld world;
    tCullGeom a(nullptr);
    tCullGeom b(nullptr);
    tCullGeom c(nullptr);
    for (tCullGeom* g : {&a, &b, &c}) {
        world.AddBinGeom(g, eWorld::kGeomBin1);
    }
    EXPECT_EQ(ListOf(world.m_pGeomBins[1]), (Geoms{&a, &b, &c}));
    EXPECT_EQ(a.m_pPrevWorld, &c);
    // Appending what is already listed changes nothing.
    world.AddBinGeom(&b, eWorld::kGeomBin1);
    EXPECT_EQ(ListOf(world.m_pGeomBins[1]), (Geoms{&a, &b, &c}));
    world.RemoveBinGeom(&a, eWorld::kGeomBin1);
    EXPECT_EQ(world.m_pGeomBins[1], &b);
    EXPECT_EQ(a.m_pPrevWorld, nullptr);
    EXPECT_EQ(a.m_pNextWorld, nullptr);
    // Removing what is on no list, or null, does nothing.
    world.RemoveBinGeom(&a, eWorld::kGeomBin1);
    world.RemoveBinGeom(nullptr, eWorld::kGeomBin1);
    EXPECT_EQ(ListOf(world.m_pGeomBins[1]), (Geoms{&b, &c}));
    world.RemoveBinGeom(&c, eWorld::kGeomBin1);
    world.RemoveBinGeom(&b, eWorld::kGeomBin1);
    EXPECT_EQ(world.m_pGeomBins[1], nullptr);

    // Rooms and sets follow the same rule.
    tScene scene;
    eRoom* r1 = scene.Room(Box(0, 0, 0, 1, 1, 1));
    eRoom* r2 = scene.Room(Box(0, 0, 0, 1, 1, 1));
    world.AddRoom(r1);
    world.AddRoom(r2);
    EXPECT_EQ(world.m_pRooms, r1);
    EXPECT_EQ(r1->m_pNextWorld, r2);
    world.RemoveRoom(r1);
    EXPECT_EQ(world.m_pRooms, r2);
    EXPECT_EQ(r2->m_pNextWorld, r2);
    world.RemoveRoom(r2);
    EXPECT_EQ(world.m_pRooms, nullptr);
}

TEST_F(WorldTest, AWalkStepsOverWhatLeavesTheListAndEndsWhereTheListEnded)
{
    using List = eWorldListT<eGeom, &eGeom::m_pPrevWorld, &eGeom::m_pNextWorld>;
    tCullGeom g[5] = {tCullGeom(nullptr), tCullGeom(nullptr), tCullGeom(nullptr), tCullGeom(nullptr),
                      tCullGeom(nullptr)};
    eGeom* head = nullptr;
    for (tCullGeom& x : g) {
        List::Append(head, &x);
    }
    std::vector<const eGeom*> seen;
    {
        List::Walk walk(head);
        while (eGeom* x = walk.Next()) {
            seen.push_back(x);
            if (x == &g[0]) {
                List::Remove(head, &g[0]); // the one handed out, which is the head
                List::Remove(head, &g[1]); // the next one
                List::Append(head, &g[0]); // back at the tail: not seen again
            }
            if (x == &g[2]) {
                List::Remove(head, &g[4]); // the last one
            }
        }
    }
    EXPECT_EQ(seen, (Geoms{&g[0], &g[2], &g[3]}));
    EXPECT_EQ(ListOf(head), (Geoms{&g[2], &g[3], &g[0]}));
    for (tCullGeom& x : g) {
        List::Remove(head, &x);
    }
}

TEST_F(WorldTest, PlacementFilesInTheRoomsTheSphereReachesAndKeepsTheFilingForSmallMoves)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = scene.Room(Box(10, 0, 0, 20, 10, 10));
    // The wall x = 10, a in front.
    scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    scene.Set({a, b})->AddToWorld(&scene.world);

    tCullGeom* g = scene.Geom(V(5, 5, 5), 1.0f);
    EXPECT_EQ(g->m_pRoom, a);
    EXPECT_EQ(FiledRooms(g), Rooms{a});
    EXPECT_EQ(g->m_placement.GetRadius(), 3.0f);
    EXPECT_FALSE(g->IsListed());

    // Within the margin and the same room: nothing is re-filed.
    g->m_localToWorld.origin = V(5.5f, 5, 5);
    scene.world.UpdateGeomLocation(g);
    EXPECT_EQ(g->m_placement.center.x, 5.0f);
    EXPECT_EQ(FiledRooms(g), Rooms{a});

    // Near the wall: filed in a first, then b through the portal.
    g->m_localToWorld.origin = V(9, 5, 5);
    scene.world.UpdateGeomLocation(g);
    EXPECT_EQ(g->m_pRoom, a);
    EXPECT_EQ(FiledRooms(g), (Rooms{a, b}));
    EXPECT_EQ(g->m_placement.center.x, 9.0f);

    // A radius x scale of 0 leaves everything as it was.
    g->m_fScale = 0.0f;
    g->m_localToWorld.origin = V(15, 5, 5);
    scene.world.UpdateGeomLocation(g);
    EXPECT_EQ(g->m_pRoom, a);
    EXPECT_EQ(FiledRooms(g), (Rooms{a, b}));
    g->m_fScale = 1.0f;

    // Into b: its room changes.
    scene.world.UpdateGeomLocation(g);
    EXPECT_EQ(g->m_pRoom, b);
    EXPECT_EQ(FiledRooms(g), Rooms{b});

    // Out of every room: unplaced.
    g->m_localToWorld.origin = V(50, 5, 5);
    scene.world.UpdateGeomLocation(g);
    EXPECT_EQ(g->m_pRoom, nullptr);
    EXPECT_TRUE(FiledRooms(g).empty());
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});

    // Deactivating takes it off the list.
    g->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(scene.world.m_pUnplacedGeom, nullptr);
    scene.geoms.clear();
    ExpectRecordsReturned();
}

TEST_F(WorldTest, WorldBinGeometryMovesToTheTailOfBinTwoAtEveryUpdate)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    scene.Set({a})->AddToWorld(&scene.world);
    tCullGeom* g1 = scene.Geom(V(5, 5, 5), 1.0f);
    tCullGeom* g2 = scene.Geom(V(5, 5, 5), 1.0f);
    for (tCullGeom* g : {g1, g2}) {
        g->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
        g->SetGeomFlagsOnOff(eGeom::kGeomWorldBin | eGeom::kGeomActive, 0);
    }
    EXPECT_EQ(ListOf(scene.world.m_pGeomBins[2]), (Geoms{g1, g2}));
    scene.world.UpdateGeomLocation(g1);
    EXPECT_EQ(ListOf(scene.world.m_pGeomBins[2]), (Geoms{g2, g1}));
    EXPECT_EQ(g1->m_pRoom, nullptr);
    EXPECT_EQ(scene.world.m_pUnplacedGeom, nullptr);
}

TEST_F(WorldTest, SevenRoomsAreFiledEightOrAnEmptyPoolLeaveTheGeometryUnplaced)
{
    {
        tScene scene;
        Hub hub(scene, 6);
        tCullGeom* g = scene.Geom(V(5, 5, 5), 6.0f);
        EXPECT_EQ(g->m_pRoom, hub.hub);
        EXPECT_EQ(FiledRooms(g).size(), 7u);
        EXPECT_FALSE(g->IsListed());
    }
    {
        tScene scene;
        Hub hub(scene, 7);
        tCullGeom* g = scene.Geom(V(5, 5, 5), 6.0f);
        EXPECT_EQ(g->m_pRoom, nullptr);
        EXPECT_TRUE(FiledRooms(g).empty());
        EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});
        // Culling still reaches it through the unplaced list.
        eCamera camera;
        eCameraBins bins(0x01, &scene.world);
        const mFrustum frustum = FrustumAt(V(5, -20, 5), 90, 90, 0.1f, 100);
        scene.world.Cull(camera, frustum, V(5, -20, 5), &bins, 0, nullptr, 1.0f);
        EXPECT_EQ(tCullGeom::Count(g), 1);
    }
    {
        tScene scene;
        Hub hub(scene, 1);
        std::vector<eRoomGeomLink*> taken;
        while (eRoomGeomLink* link = eRoomGeomLinkMgr::s_pLinkMgr->Take()) {
            taken.push_back(link);
        }
        EXPECT_EQ(taken.size(), static_cast<std::size_t>(m_geomFree));
        tCullGeom* g = scene.Geom(V(5, 5, 5), 1.0f);
        EXPECT_EQ(g->m_pRoom, nullptr);
        EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});
        // One record left: the walk gets it for the hub, the neighbour finds the pool empty.
        eRoomGeomLinkMgr::s_pLinkMgr->Return(taken.back());
        taken.pop_back();
        g->m_localToWorld.origin = V(9, 2, 2);
        g->m_placement.SetRadius(-1.0f);
        scene.world.UpdateGeomLocation(g);
        EXPECT_EQ(g->m_pRoom, nullptr);
        EXPECT_TRUE(FiledRooms(g).empty());
        EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});
        for (eRoomGeomLink* link : taken) {
            eRoomGeomLinkMgr::s_pLinkMgr->Return(link);
        }
    }
    ExpectRecordsReturned();
}

TEST_F(WorldTest, VolumesAreFiledInThreeRoomsAtMost)
{
    for (const int sides : {2, 3}) {
        tScene scene;
        Hub hub(scene, sides);
        eVolume volume(nullptr);
        volume.m_fRadius = 6.0f;
        volume.m_pWorld = &scene.world;
        mOCS frame = mOCS::Identity();
        frame.origin = V(5, 5, 5);
        volume.SetLocalToWorld(frame);
        // Not enabled: nothing is filed.
        EXPECT_EQ(volume.m_pRoom, nullptr);
        EXPECT_EQ(scene.world.m_pUnplacedVolumes, nullptr);
        volume.SetVolumeFlagsOnOff(eVolume::kVolumeEnabled, 0);
        if (sides == 2) {
            EXPECT_EQ(volume.m_pRoom, hub.hub);
            EXPECT_EQ(FiledRooms(&volume).size(), 3u);
        } else {
            EXPECT_EQ(volume.m_pRoom, nullptr);
            EXPECT_TRUE(FiledRooms(&volume).empty());
            EXPECT_EQ(scene.world.m_pUnplacedVolumes, &volume);
        }
        volume.SetVolumeFlagsOnOff(0, eVolume::kVolumeEnabled);
        EXPECT_EQ(scene.world.m_pUnplacedVolumes, nullptr);
        EXPECT_TRUE(FiledRooms(&volume).empty());
    }
    ExpectRecordsReturned();
}

TEST_F(WorldTest, AnUnplacedGeometryStaysUnplacedUntilMoveIntoRooms)
{
    tScene scene;
    tCullGeom* g = scene.Geom(V(5, 5, 5), 1.0f);
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});

    // A room appears around it without the re-placement a set's arrival brings.
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoomSet* set = scene.Set({a});
    scene.world.AddRoomSet(set);
    set->m_tree.AddToWorld(&scene.world, set);
    g->m_localToWorld.origin = V(5.5f, 5, 5);
    scene.world.UpdateGeomLocation(g);
    EXPECT_EQ(g->m_pRoom, nullptr);
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});

    scene.world.MoveIntoRooms();
    EXPECT_EQ(g->m_pRoom, a);
    EXPECT_EQ(scene.world.m_pUnplacedGeom, nullptr);

    // Leaving the world hands it back to the unplaced list.
    set->RemoveFromWorld(&scene.world);
    EXPECT_EQ(g->m_pRoom, nullptr);
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});
    EXPECT_EQ(scene.world.m_pRooms, nullptr);
    EXPECT_EQ(scene.world.m_pRoomSets, nullptr);
}

TEST_F(WorldTest, AGeometryMovingIntoOrOutOfRoomsLeavesWhicheverListHeldItAndNoHeadNamesIt)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    scene.Set({a})->AddToWorld(&scene.world);
    WorldLists lists(scene.world);
    // Into the room from the unplaced list or a bin, at its head or between two others.
    for (int list = 0; list < 3; ++list) {
        for (const bool atHead : {true, false}) {
            SCOPED_TRACE(testing::Message() << "list " << list << (atHead ? " head" : " middle"));
            eGeom*& head = *lists.heads[list];
            std::unique_ptr<tCullGeom> first;
            if (!atHead) {
                first = GeomOn(scene.world, head);
            }
            auto moving = GeomOn(scene.world, head);
            auto last = GeomOn(scene.world, head);
            if (atHead) {
                ASSERT_EQ(head, moving.get());
            }
            std::vector<Geoms> expected = lists.Members();
            std::erase(expected[list], moving.get());

            moving->m_localToWorld.origin = V(5, 5, 5);
            scene.world.UpdateGeomLocation(moving.get());
            EXPECT_EQ(moving->m_pRoom, a);
            EXPECT_EQ(FiledIn(a), Geoms{moving.get()});
            EXPECT_FALSE(moving->IsListed());
            EXPECT_FALSE(lists.Names(moving.get()));
            EXPECT_EQ(lists.Members(), expected);

            // Destroyed in the room: the lists and the room are left as they should be.
            const eGeom* gone = moving.get();
            moving.reset();
            ASSERT_FALSE(lists.Names(gone));
            EXPECT_EQ(lists.Members(), expected);
            EXPECT_TRUE(FiledIn(a).empty());
            for (tCullGeom* g : {first.get(), last.get()}) {
                if (g != nullptr) {
                    scene.world.UnlinkGeom(g);
                }
            }
        }
    }

    // Given the world-bin flag while unplaced, at the head of the unplaced list: re-placed onto bin 2.
    {
        auto binned = GeomOn(scene.world, scene.world.m_pUnplacedGeom);
        auto other = GeomOn(scene.world, scene.world.m_pUnplacedGeom);
        auto decal = GeomOn(scene.world, scene.world.m_pGeomBins[2], eGeom::kGeomActive | eGeom::kGeomWorldBin);
        binned->m_nGeomFlags = static_cast<unsigned char>(binned->m_nGeomFlags | eGeom::kGeomWorldBin);
        scene.world.UpdateGeomLocation(binned.get());
        EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{other.get()});
        EXPECT_EQ(ListOf(scene.world.m_pGeomBins[2]), (Geoms{decal.get(), binned.get()}));
        for (tCullGeom* g : {other.get(), decal.get()}) {
            scene.world.UnlinkGeom(g);
        }
    }

    // Out of the room between two others filed there: onto the unplaced list, off the room's ring.
    tCullGeom* before = scene.Geom(V(2, 2, 2), 1.0f);
    tCullGeom* leaving = scene.Geom(V(5, 5, 5), 1.0f);
    tCullGeom* after = scene.Geom(V(8, 8, 8), 1.0f);
    ASSERT_EQ(FiledIn(a), (Geoms{before, leaving, after}));
    tCullGeom* unplaced = scene.Geom(V(50, 5, 5), 1.0f);
    leaving->m_localToWorld.origin = V(60, 5, 5);
    scene.world.UpdateGeomLocation(leaving);
    EXPECT_EQ(leaving->m_pRoom, nullptr);
    EXPECT_TRUE(FiledRooms(leaving).empty());
    EXPECT_EQ(FiledIn(a), (Geoms{before, after}));
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), (Geoms{unplaced, leaving}));
    // Destroyed there, it leaves the list and the room's ring whole.
    scene.geoms.erase(scene.geoms.begin() + 1);
    ASSERT_FALSE(lists.Names(leaving));
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{unplaced});
    EXPECT_EQ(FiledIn(a), (Geoms{before, after}));
    scene.geoms.clear();
    ExpectRecordsReturned();
}

TEST_F(WorldTest, AGeometrySwitchedOffOrDestroyedOutsideRoomsLeavesNoHeadNamingIt)
{
    eWorld world;
    WorldLists lists(world);
    // On each list (bin 2 with the world-bin flag, as decals are), at its head or between two others.
    for (int list = 0; list < 4; ++list) {
        const unsigned char flags =
            static_cast<unsigned char>(list == 3 ? eGeom::kGeomActive | eGeom::kGeomWorldBin : eGeom::kGeomActive);
        for (const bool atHead : {true, false}) {
            for (const bool destroy : {false, true}) {
                SCOPED_TRACE(testing::Message() << "list " << list << (atHead ? " head" : " middle")
                                                << (destroy ? " destroyed" : " switched off"));
                eGeom*& head = *lists.heads[list];
                std::unique_ptr<tCullGeom> first;
                if (!atHead) {
                    first = GeomOn(world, head, flags);
                }
                auto leaving = GeomOn(world, head, flags);
                auto last = GeomOn(world, head, flags);
                std::vector<Geoms> expected = lists.Members();
                std::erase(expected[list], leaving.get());

                const eGeom* gone = leaving.get();
                if (destroy) {
                    leaving.reset();
                } else {
                    leaving->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
                    EXPECT_FALSE(leaving->IsListed());
                }
                ASSERT_FALSE(lists.Names(gone));
                EXPECT_EQ(lists.Members(), expected);
                for (tCullGeom* g : {first.get(), last.get()}) {
                    if (g != nullptr) {
                        world.UnlinkGeom(g);
                    }
                }
            }
        }
    }
}

TEST_F(WorldTest, MoveIntoRoomsPlacesEveryUnplacedObjectHoweverMany)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 100, 100, 10));
    // More than a snapshot of 4,096 would hold; a third inside the room, the rest outside every room.
    constexpr int kCount = 4200;
    constexpr int kInside = kCount / 3;
    for (int i = 0; i < kCount; ++i) {
        scene.Geom(V(static_cast<float>(i % 3 == 0 ? 50 : 500), 50, 5), 0.5f);
    }
    eVolume volume(nullptr);
    volume.m_pWorld = &scene.world;
    volume.m_fRadius = 1.0f;
    volume.m_localToWorld.origin = V(50, 50, 5);
    volume.SetVolumeFlagsOnOff(eVolume::kVolumeEnabled, 0);
    EXPECT_EQ(scene.world.m_pUnplacedVolumes, &volume);

    // Fewer records than geometry: those that get none stay unplaced, the rest are filed in a.
    std::vector<eRoomGeomLink*> taken;
    while (eRoomGeomLinkMgr::s_pLinkMgr->GetFreeCount() > 1000) {
        taken.push_back(eRoomGeomLinkMgr::s_pLinkMgr->Take());
    }
    scene.Set({a})->AddToWorld(&scene.world);
    int filed = 0;
    for (const auto& g : scene.geoms) {
        filed += g->m_pRoom == a ? 1 : 0;
    }
    EXPECT_EQ(filed, 1000);
    for (eRoomGeomLink* link : taken) {
        eRoomGeomLinkMgr::s_pLinkMgr->Return(link);
    }
    // Every one was visited: the walk did not stop at a snapshot's size.
    scene.world.MoveIntoRooms();
    filed = 0;
    for (const auto& g : scene.geoms) {
        filed += g->m_pRoom == a ? 1 : 0;
    }
    EXPECT_EQ(filed, kInside);
    EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom).size(), static_cast<std::size_t>(kCount - kInside));
    EXPECT_EQ(volume.m_pRoom, a);
    EXPECT_EQ(scene.world.m_pUnplacedVolumes, nullptr);
}

TEST_F(WorldTest, AddGeomTakesARadiusOfZeroButNotBelowAndNothingWhileLocked)
{
    eWorld world;
    tCullGeom g(nullptr);
    g.m_nGeomFlags = eGeom::kGeomActive;
    world.AddGeom(&g, mSphere(V(0, 0, 0), -1.0f));
    EXPECT_EQ(world.m_pUnplacedGeom, nullptr);
    world.LockWorld(true);
    world.AddGeom(&g, mSphere(V(0, 0, 0), 0.0f));
    EXPECT_EQ(world.m_pUnplacedGeom, nullptr);
    world.LockWorld(false);
    world.AddGeom(&g, mSphere(V(0, 0, 0), 0.0f));
    EXPECT_EQ(world.m_pUnplacedGeom, &g);
    world.UnlinkGeom(&g);
    EXPECT_EQ(world.m_pUnplacedGeom, nullptr);
    // Inactive: nothing; world-bin: bin 2.
    g.m_nGeomFlags = 0;
    world.AddGeom(&g, mSphere(V(0, 0, 0), 1.0f));
    EXPECT_EQ(world.m_pUnplacedGeom, nullptr);
    g.m_nGeomFlags = eGeom::kGeomActive | eGeom::kGeomWorldBin;
    world.AddGeom(&g, mSphere(V(0, 0, 0), 1.0f));
    EXPECT_EQ(world.m_pGeomBins[2], &g);
    world.UnlinkGeom(&g);
}

TEST_F(WorldTest, ACentreOnAPortalPlaneSpreadsThroughAPlainPortalOnlyAndInactivePortalsStillSpread)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* b = scene.Room(Box(10, 0, 0, 20, 10, 10));
    ePortal* portal = scene.Join(a, b, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    scene.Set({a, b})->AddToWorld(&scene.world);
    portal->Activate(false);

    tCullGeom g(nullptr);
    const mSphere onPlane(V(10, 5, 5), 1.0f);
    for (const auto& [start, expected] : {std::pair{a, Rooms{a, b}}, std::pair{b, Rooms{b}}}) {
        unsigned int count = 0;
        start->BuildRoomGeomList(eWorld::GetNextCullId(), &g, onPlane, cHandleT<eRoom>(), &count);
        EXPECT_EQ(FiledRooms(&g), expected);
        EXPECT_EQ(count, expected.size());
        // Asked of any room, the clearing takes every record back and leaves the room pointer alone.
        g.m_pRoom = start;
        b->ClearRoomGeomList(&g);
        EXPECT_TRUE(FiledRooms(&g).empty());
        EXPECT_EQ(g.m_pRoom, start);
        EXPECT_EQ(a->m_pGeomLinks, nullptr);
        EXPECT_EQ(b->m_pGeomLinks, nullptr);
        g.m_pRoom = nullptr;
    }
    // Volumes spread without the side test.
    eVolume volume(nullptr);
    unsigned int count = 0;
    b->BuildRoomVolumeList(eWorld::GetNextCullId(), &volume, onPlane, cHandleT<eRoom>(), &count);
    EXPECT_EQ(FiledRooms(&volume), (Rooms{b, a}));
    a->ClearRoomVolumeList(&volume);
    ExpectRecordsReturned();
}

TEST_F(WorldTest, AChildRoomDoesNotSpreadBackIntoTheRoomItWasEnteredFrom)
{
    tScene scene;
    eRoom* parent = scene.Room(Box(0, 0, 0, 20, 10, 10));
    eRoom* child = scene.Room(Box(5, 0, 0, 10, 10, 10));
    tScene::Adopt(parent, {child});
    // The child's wall x = 10 opens into the parent, child in front.
    scene.Join(child, parent, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    scene.Set({parent})->AddToWorld(&scene.world);
    EXPECT_EQ(scene.world.m_pRooms, parent);
    EXPECT_EQ(parent->m_pNextWorld, child);

    tCullGeom* g = scene.Geom(V(9.5f, 5, 5), 1.0f);
    EXPECT_EQ(g->m_pRoom, child);
    EXPECT_EQ(FiledRooms(g), (Rooms{child, parent}));
    // Entered from the parent, the child does not spread back into it.
    g->SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    unsigned int count = 0;
    child->BuildRoomGeomList(eWorld::GetNextCullId(), g, mSphere(V(9.5f, 5, 5), 3.0f), cHandleT<eRoom>(parent), &count);
    EXPECT_EQ(FiledRooms(g), Rooms{child});
    child->ClearRoomGeomList(g);
    ExpectRecordsReturned();
}

TEST_F(WorldTest, LookUpPrefersTheHintsChildThenTheHintThenSetsInTheOrderAdded)
{
    tScene scene;
    eRoom* parent = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* child = scene.Room(Box(2, 2, 2, 4, 4, 4));
    tScene::Adopt(parent, {child});
    eRoom* early = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* late = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoomSet* s1 = scene.Set({early});
    eRoomSet* s2 = scene.Set({late});
    eRoomSet* s3 = scene.Set({parent});
    s2->AddToWorld(&scene.world);
    s1->AddToWorld(&scene.world);
    s3->AddToWorld(&scene.world);

    EXPECT_EQ(scene.world.GetRoomFromPos(parent, V(3, 3, 3)), child);
    EXPECT_EQ(scene.world.GetRoomFromPos(parent, V(7, 7, 7)), parent);
    // Bounds are inclusive.
    EXPECT_EQ(scene.world.GetRoomFromPos(parent, V(10, 10, 10)), parent);
    // A hint holding nothing: the sets in the order added.
    EXPECT_EQ(scene.world.GetRoomFromPos(child, V(7, 7, 7)), late);
    EXPECT_EQ(scene.world.GetRoomFromPos(nullptr, V(3, 3, 3)), late);
    EXPECT_EQ(scene.world.GetRoomFromPos(nullptr, V(30, 3, 3)), nullptr);
    // The containment test: the child holds the point for the parent; an outside point has no room.
    EXPECT_EQ(eWorld::FindHoldingRoom(parent, V(3, 3, 3)), child);
    EXPECT_EQ(eWorld::FindHoldingRoom(parent, V(11, 3, 3)), nullptr);
    s2->RemoveFromWorld(&scene.world);
    EXPECT_EQ(scene.world.GetRoomFromPos(nullptr, V(3, 3, 3)), early);
}

TEST_F(WorldTest, TreesAnswerALeafsFirstRoomAndAnInteriorNodesSecondChildFirst)
{
    tScene scene;
    eRoom* r1 = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* r2 = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoomAABBTree tree;
    // One leaf with both rooms.
    tree.m_nodes.SetSize(1, eRoomTreeNode());
    tree.m_nodes[0].a = 0;
    tree.m_nodes[0].b = 2;
    tree.m_nodes[0].box = Box(0, 0, 0, 10, 10, 10);
    tree.m_rooms.SetSize(2, cHandleT<eRoom>(r1));
    tree.m_rooms[1] = cHandleT<eRoom>(r2);
    EXPECT_TRUE(tree.IsWellFormed());
    EXPECT_EQ(tree.Contains(V(5, 5, 5)).Get(), r1);

    // An interior root over two leaves of one room each: the second child is searched first.
    tree.m_nodes.SetSize(3, eRoomTreeNode());
    tree.m_nodes[0].b = eRoomTreeNode::kInterior | 1;
    for (int i = 1; i <= 2; ++i) {
        tree.m_nodes[i].a = static_cast<unsigned short>(i - 1);
        tree.m_nodes[i].b = 1;
        tree.m_nodes[i].box = Box(0, 0, 0, 10, 10, 10);
    }
    EXPECT_TRUE(tree.IsWellFormed());
    EXPECT_EQ(tree.Contains(V(5, 5, 5)).Get(), r2);
    // A room that has gone is skipped.
    {
        eRoom gone(nullptr);
        cManager::Add(&gone);
        tree.m_rooms[1] = cHandleT<eRoom>(&gone);
    }
    EXPECT_EQ(tree.Contains(V(5, 5, 5)).Get(), r1);
    // The node's own box decides before its rooms are asked.
    tree.m_nodes[1].box = Box(20, 20, 20, 30, 30, 30);
    EXPECT_EQ(tree.Contains(V(5, 5, 5)).Get(), nullptr);
}

TEST_F(WorldTest, VolumeQueriesTestEachCandidateOncePerQuery)
{
    tScene scene;
    Hub hub(scene, 2);
    eVolume inRooms(nullptr);
    eVolume unplaced(nullptr);
    eVolume otherCategory(nullptr);
    eVolume exclusive(nullptr);
    eVolume far(nullptr);
    int querier = 0;
    int other = 0;
    const struct
    {
        eVolume* volume;
        mVec3 at;
        unsigned char category;
        const cBase* exclusive;
    } setups[] = {
        {&inRooms, V(9, 2, 2), 0x01, nullptr}, // hub and a side room
        {&unplaced, V(50, 50, 50), 0x02, nullptr},
        {&otherCategory, V(5, 5, 5), 0x10, nullptr},
        {&exclusive, V(5, 5, 5), 0x01, reinterpret_cast<const cBase*>(&other)},
        {&far, V(5, 5, 9.5f), 0x01, nullptr},
    };
    for (const auto& s : setups) {
        s.volume->m_pWorld = &scene.world;
        s.volume->m_fRadius = 1.5f;
        // A box far larger than the sphere that files it holds every movement: each candidate that passes
        // the world's checks lands in the inside list.
        s.volume->m_nShape = eVolume::kBox;
        s.volume->m_size = V(1000, 1000, 1000);
        s.volume->m_nCategory = s.category;
        s.volume->m_pExclusiveQuerier = s.exclusive;
        s.volume->m_localToWorld.origin = s.at;
        s.volume->SetVolumeFlagsOnOff(eVolume::kVolumeEnabled, 0);
    }
    ASSERT_EQ(FiledRooms(&inRooms).size(), 2u);
    ASSERT_EQ(scene.world.m_pUnplacedVolumes, &unplaced);

    // A long movement's sphere reaches every volume of its categories, each once although one is filed
    // in two rooms; a short one only the volume beside it.
    eVolumeQuery wide;
    wide.Set(V(0, 0, 0), V(50, 50, 50), 0x03);
    scene.world.QueryVolumes(&wide, reinterpret_cast<const cBase*>(&querier));
    ASSERT_EQ(wide.m_nInsideCount, 3);
    EXPECT_EQ(wide.m_inside[0], &unplaced);
    EXPECT_EQ(wide.m_inside[1], &inRooms);
    EXPECT_EQ(wide.m_inside[2], &far);

    eVolumeQuery near;
    near.Set(V(8, 2, 2), V(8.5f, 2, 2), 0xFF);
    scene.world.QueryVolumes(&near, reinterpret_cast<const cBase*>(&querier));
    ASSERT_EQ(near.m_nInsideCount, 1);
    EXPECT_EQ(near.m_inside[0], &inRooms);

    // The exclusive querier's own query reaches its volume; a single-volume query tests only that one.
    eVolumeQuery mine;
    mine.Set(V(5, 5, 5), V(5, 5, 5), 0x01);
    scene.world.QueryVolumes(&mine, reinterpret_cast<const cBase*>(&other));
    ASSERT_EQ(mine.m_nInsideCount, 1);
    EXPECT_EQ(mine.m_inside[0], &exclusive);
    eVolumeQuery single;
    single.Set(V(50, 50, 50), V(50, 50, 50), 0x02);
    single.m_pSingleVolume = &unplaced;
    scene.world.QueryVolumes(&single, nullptr);
    ASSERT_EQ(single.m_nInsideCount, 1);
}

TEST_F(WorldTest, FluidsAreFoundInTheRoomsFluidVolumesAndItsMovingFluids)
{
    tScene scene;
    eRoom* a = scene.Room(Box(0, 0, 0, 10, 10, 10));
    scene.Set({a})->AddToWorld(&scene.world);
    // A pool: the room's lower half is behind the plane z = 3 (the back leaf is the fluid).
    eFluidVolume* pool = new eFluidVolume(a);
    eBspTree* region = new eBspTree(pool);
    region->m_planes.SetSize(1, mPlane(0, 0, 1, 3));
    region->m_nodes.SetSize(1, eBspNode());
    region->m_nodes[0].back = eBspTree::kBackLeaf;
    region->m_nodes[0].front = eBspTree::kFrontLeaf;
    pool->m_pRegion = region;
    a->m_fluidVolumes.SetSize(2);
    a->m_fluidVolumes[1] = pool; // slot 0 stays empty
    EXPECT_TRUE(scene.world.IsPointInFluidVolume(nullptr, V(5, 5, 2)));
    EXPECT_FALSE(scene.world.IsPointInFluidVolume(nullptr, V(5, 5, 4)));
    EXPECT_FALSE(scene.world.IsPointInFluidVolume(nullptr, V(50, 5, 2)));

    // A moving fluid: its hull is in its own frame, a 2 x 2 x 2 cube around its origin.
    eDynamicFluidTemplate cube(nullptr);
    cube.m_fSizeX = cube.m_fSizeY = cube.m_fSizeZ = 2.0f;
    eDynamicFluid fluid(nullptr);
    fluid.m_pTemplate = &cube;
    fluid.Reset(nullptr, false);
    ASSERT_NE(fluid.GetFluidHull(), nullptr);
    EXPECT_TRUE(fluid.GetFluidHull()->IsWellFormed());
    fluid.m_pWorld = &scene.world;
    fluid.m_local.origin = V(7, 7, 7);
    fluid.SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    ASSERT_EQ(fluid.m_pRoom, a);
    EXPECT_TRUE(scene.world.IsPointInFluidVolume(a, V(7.5f, 7, 7)));
    EXPECT_FALSE(scene.world.IsPointInFluidVolume(a, V(5, 7, 7)));
    // Moved and not yet brought up to date: the test reads it where it is now.
    mOCS moved = mOCS::Identity();
    moved.origin = V(3, 7, 7);
    fluid.ApplyLocalToWorld(moved);
    EXPECT_TRUE(scene.world.IsPointInFluidVolume(a, V(3, 7, 7)));
    EXPECT_FALSE(scene.world.IsPointInFluidVolume(a, V(7, 7, 7)));
    fluid.SetGeomFlagsOnOff(0, eGeom::kGeomActive);
}

TEST_F(WorldTest, ASetThatLeavesHandsAGeometryWaitingForItsUpdateToNoneOfItsRooms)
{
    // Two rooms side by side (the first leaves before the second), at the top of the set's tree or as the
    // child rooms of one parent. A geometry filed in the second has moved into the first and waits for its
    // update when the set leaves.
    for (const bool children : {false, true}) {
        SCOPED_TRACE(children ? "child rooms" : "top-level rooms");
        tScene scene;
        eRoom* first = scene.Room(Box(0, 0, 0, 10, 10, 10));
        eRoom* second = scene.Room(Box(10, 0, 0, 20, 10, 10));
        scene.Join(first, second, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
        std::vector<eRoom*> top{first, second};
        if (children) {
            eRoom* parent = scene.Room(Box(0, 0, 0, 20, 10, 10));
            tScene::Adopt(parent, {first, second});
            top = {parent};
        }
        eRoomSet* set = scene.Set(top);
        set->AddToWorld(&scene.world);
        tCullGeom* g = scene.Geom(V(15, 5, 5), 1.0f);
        ASSERT_EQ(g->m_pRoom, second);
        g->m_localToWorld.origin = V(5, 5, 5);
        g->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);

        set->RemoveFromWorld(&scene.world);
        EXPECT_EQ(g->m_pRoom, nullptr);
        EXPECT_EQ(FiledRooms(g), Rooms{});
        for (const eRoom* room : scene.rooms) {
            EXPECT_EQ(room->m_pGeomLinks, nullptr);
        }
        EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});
        EXPECT_EQ(scene.world.m_pRooms, nullptr);
        // A room that has left answers no look-up, as a hint or otherwise.
        EXPECT_EQ(scene.world.GetRoomFromPos(first, V(5, 5, 5)), nullptr);
        ExpectRecordsReturned();

        // The region's pool goes with its rooms, portal and set; the geometry moves on and is destroyed
        // without reaching them.
        for (eRoom* room : scene.rooms) {
            delete room;
        }
        scene.rooms.clear();
        for (ePortal* portal : scene.portals) {
            delete portal;
        }
        scene.portals.clear();
        delete set;
        scene.sets.clear();
        g->m_localToWorld.origin = V(15, 5, 5);
        scene.world.UpdateGeomLocation(g);
        EXPECT_EQ(g->m_pRoom, nullptr);
        EXPECT_EQ(ListOf(scene.world.m_pUnplacedGeom), Geoms{g});
        scene.geoms.clear();
        EXPECT_EQ(scene.world.m_pUnplacedGeom, nullptr);
    }
}

TEST_F(WorldTest, NoLookUpOrFloodAnswersARoomWhoseSetIsLeaving)
{
    // While a set's rooms leave one by one, those still to go are leaving too: a geometry brought up to date
    // then is not filed in them, whether it is found by position, kept by its own room or spread to them
    // through a portal from a room of another set.
    tScene scene;
    eRoom* leaving = scene.Room(Box(0, 0, 0, 10, 10, 10));
    eRoom* staying = scene.Room(Box(10, 0, 0, 20, 10, 10));
    scene.Join(leaving, staying, V(10, 0, 0), V(0, 0, 1), V(0, 1, 0), 10, 10);
    eRoomSet* goes = scene.Set({leaving});
    eRoomSet* stays = scene.Set({staying});
    goes->AddToWorld(&scene.world);
    stays->AddToWorld(&scene.world);
    tCullGeom* inside = scene.Geom(V(5, 5, 5), 1.0f);
    tCullGeom* spreading = scene.Geom(V(11, 5, 5), 2.0f);
    ASSERT_EQ(inside->m_pRoom, leaving);
    ASSERT_EQ(FiledRooms(spreading), (Rooms{staying, leaving}));
    ASSERT_TRUE(leaving->IsPartOf(&scene.world));

    scene.world.RemoveRoomSet(goes);
    EXPECT_FALSE(leaving->IsPartOf(&scene.world));
    EXPECT_TRUE(staying->IsPartOf(&scene.world));
    EXPECT_EQ(scene.world.GetRoomFromPos(nullptr, V(5, 5, 5)), nullptr);
    EXPECT_EQ(scene.world.GetRoomFromPos(leaving, V(5, 5, 5)), nullptr);
    EXPECT_EQ(scene.world.GetRoomFromPos(leaving, V(15, 5, 5)), staying);
    inside->m_localToWorld.origin = V(5.5f, 5, 5);
    inside->m_placement.SetRadius(-1.0f);
    scene.world.UpdateGeomLocation(inside);
    EXPECT_EQ(inside->m_pRoom, nullptr);
    EXPECT_EQ(FiledRooms(inside), Rooms{});
    spreading->m_localToWorld.origin = V(11.5f, 5, 5);
    spreading->m_placement.SetRadius(-1.0f);
    scene.world.UpdateGeomLocation(spreading);
    EXPECT_EQ(FiledRooms(spreading), Rooms{staying});
    EXPECT_EQ(leaving->m_pGeomLinks, nullptr);
    scene.world.AddRoomSet(goes);
}
