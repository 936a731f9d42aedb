// Streamed cinematics of the map and its regions: whose configuration names one, and loading it
// into the game's loading or cinematic-slot pools.

#include "core/memory/cMemPool.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/tests/GameCoreFixture.h"
#include "tools/testsupport/CinematicWriter.h"
#include "tools/testsupport/MapFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gctest::GuidText;

using snowtools::ChunkFileWriter;

constexpr cGUID kScreen{0x4C530000, 7};
constexpr cGUID kFull{0x43494E00, 1};
constexpr cGUID kFull2{0x43494E00, 2};
constexpr cGUID kPlain{0x43494E00, 3};
constexpr cGUID kMissing{0x43494E00, 4};
constexpr cGUID kDamaged{0x43494E00, 5};
constexpr cGUID kUnnamed{0x43494E00, 6};
constexpr cGUID kPlainMissing{0x43494E00, 7};
constexpr cGUID kRefusedCut{0x43494E00, 8};
constexpr cGUID kRefusedEvent{0x43494E00, 9};

// A factory's block: the object part inside a block of the given version.
void FactoryBlock(ChunkFileWriter& w, const std::string& name, unsigned int version = 1)
{
    w.BeginBlock(version);
    gctest::ObjectPart(w, name);
    w.EndBlock();
}

// A streamed cinematic's file: its block of the given version around the cinematic (an empty one
// when not given).
ChunkFileWriter CinematicFile(unsigned int version = 2, const snowtools::CinematicData& cinematic = {})
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Streamed");
    snowtools::WriteStreamedCinematicBlock(w, "Streamed", cinematic, version);
    w.EndFile();
    return w;
}

// A loading screen of version 2 with no groups and no dialog.
ChunkFileWriter ScreenFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Screen");
    w.BeginBlock(2);
    FactoryBlock(w, "Screen");
    w.U32(0);
    w.S16(-1);
    w.S16(0);
    w.EndBlock();
    w.EndFile();
    return w;
}

cGUIDT<gcStreamedCinematic> G(const cGUID& guid)
{
    return cGUIDT<gcStreamedCinematic>(guid);
}

} // namespace

class gcRegionStreamedCinematicTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        gcRegionBase::s_pStreamedCinematicBuilder = nullptr;
        m_game = static_cast<gcGame*>(gcGame::New(&m_gamePool, nullptr));
        ASSERT_NE(m_game, nullptr);
        m_map = new (&m_mapPool) gcMap(nullptr);
        ASSERT_NE(m_map, nullptr);
        m_entries = m_map->AddStreamedCinematicGroup();
        ASSERT_NE(m_entries, nullptr);
        for (const cGUID& guid : {kFull, kFull2, kMissing, kDamaged, kRefusedCut, kRefusedEvent}) {
            m_entries->AddEntry(guid, true, true);
        }
        m_entries->AddEntry(kPlain, false, true);
        m_entries->AddEntry(kPlainMissing, false, true);
        ASSERT_TRUE(Put("Cinematics/" + GuidText(kFull) + ".cin", CinematicFile()));
        ASSERT_TRUE(Put("Cinematics/" + GuidText(kFull2) + ".cin", CinematicFile()));
        ASSERT_TRUE(Put("Cinematics/" + GuidText(kPlain) + ".cin", CinematicFile()));
        ASSERT_TRUE(Put("Cinematics/" + GuidText(kDamaged) + ".cin", CinematicFile(3)));
        snowtools::CinematicData refusedCut;
        refusedCut.version = 4;
        ASSERT_TRUE(Put("Cinematics/" + GuidText(kRefusedCut) + ".cin", CinematicFile(2, refusedCut)));
        snowtools::CinematicData refusedEvent;
        refusedEvent.events = {{5, "", 30}, {4, "", 60}};
        ASSERT_TRUE(Put("Cinematics/" + GuidText(kRefusedEvent) + ".cin", CinematicFile(2, refusedEvent)));
    }
    void TearDown() override
    {
        // The regions are the fixture's: the map would unload what its slots hold.
        if (m_map != nullptr) {
            m_map->SetRegion(0, nullptr);
            m_map->SetRegion(1, nullptr);
        }
        delete m_map;
        for (gcRegion* region : m_regions) {
            delete region;
        }
        delete m_game;
        for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
            streamed = nullptr;
        }
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        GameCoreTest::TearDown();
    }

    gcRegion* Region(int slot, const cGUID& guid)
    {
        auto* region = static_cast<gcRegion*>(gcRegion::New(&m_regionPools[slot], nullptr));
        m_regions.push_back(region);
        region->AddStreamedCinematicGroup()->AddEntry(guid, true, true);
        m_map->SetRegion(slot, region);
        return region;
    }
    static gcStreamedCinematic* Slot(int slot) { return gcStreamedCinematic::s_pStreamedCinematics[slot]; }
    static bool Inactive(cMemPool& pool)
    {
        return (pool.GetAllocator()->GetFlags() & cMemAllocator::kFlagInactive) != 0;
    }
    bool LoadingPoolsInactive() const
    {
        return Inactive(m_game->GetLoadingPool()) && Inactive(m_game->GetLoadingVideoPool()) &&
               Inactive(m_game->GetLoadingAudioPool());
    }
    bool SlotPoolsActive(int slot) const
    {
        return !Inactive(m_game->GetCinematicPool(slot)) && !Inactive(m_game->GetCinematicVideoPool(slot)) &&
               !Inactive(m_game->GetCinematicAudioPool(slot));
    }
    gcLoadingScreen* LoadScreen()
    {
        EXPECT_TRUE(Put("LoadingScreens/" + GuidText(kScreen) + ".ls", ScreenFile()));
        return m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen));
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Map", 0x40000, 0};
    cDynamicMemPool m_regionPools[2] = {{"Region 1", 0x40000, 0}, {"Region 2", 0x40000, 0}};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    gcStreamedCinematicConfigGroup* m_entries = nullptr;
    std::vector<gcRegion*> m_regions;
};

TEST_F(gcRegionStreamedCinematicTest, TheOwnerIsTheMapThenSlotZeroThenSlotOne)
{
    const cGUID kBoth{0x5200, 1};
    const cGUID kSecond{0x5200, 2};
    gcRegion* first = Region(0, kBoth);
    gcRegion* second = Region(1, kBoth);
    second->GetStreamedCinematicGroup(0)->AddEntry(kSecond, false, false);
    first->GetStreamedCinematicGroup(0)->AddEntry(kFull, false, false);
    struct Case
    {
        cGUID guid;
        gcRegionBase* owner;
    };
    const Case cases[] = {{kFull, m_map}, {kBoth, first}, {kSecond, second}, {kUnnamed, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(gcRegionBase::FindStreamedCinematicOwner(G(c.guid)), c.owner) << GuidText(c.guid);
    }
    // A slot's region stands for itself; without a map there is no owner at all.
    m_map->SetRegion(0, nullptr);
    EXPECT_EQ(gcRegionBase::FindStreamedCinematicOwner(G(kBoth)), second);
    m_map->SetRegion(1, nullptr);
    delete m_map;
    m_map = nullptr;
    EXPECT_EQ(gcRegionBase::FindStreamedCinematicOwner(G(kSecond)), nullptr);
}

TEST_F(gcRegionStreamedCinematicTest, AFullScreenOneLoadsIntoTheOtherSlotsPoolsOverTheLoadingPools)
{
    // A loading screen holds the loading pools: it goes first.
    ASSERT_NE(LoadScreen(), nullptr);
    gcStreamedCinematic* full = gcRegionBase::LoadStreamedCinematic(G(kFull));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
    EXPECT_EQ(Slot(1), full);
    EXPECT_EQ(Slot(0), nullptr);
    EXPECT_EQ(full->GetGUID(), kFull);
    EXPECT_EQ(full->GetOwner(), m_map);
    EXPECT_TRUE(full->IsChain()) << "it keeps the entry's full-screen flag";
    EXPECT_TRUE(LoadingPoolsInactive());
    EXPECT_TRUE(SlotPoolsActive(1));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(full), &m_game->GetCinematicPool(1));

    // Playing in slot 1, a full-screen successor loads behind it into slot 0 and leaves it be.
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    EXPECT_EQ(gcRegionBase::LoadStreamedCinematic(G(kFull)), full) << "the current one";
    gcStreamedCinematic* next = gcRegionBase::LoadStreamedCinematic(G(kFull2));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Slot(0), next);
    EXPECT_EQ(Slot(1), full);
    EXPECT_EQ(full->GetGUID(), kFull);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(next), &m_game->GetCinematicPool(0));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(full), &m_game->GetCinematicPool(1));
    EXPECT_TRUE(SlotPoolsActive(0));
    EXPECT_TRUE(SlotPoolsActive(1));
}

TEST_F(gcRegionStreamedCinematicTest, OneThatIsNotFullScreenTakesTheEmptiedLoadingPool)
{
    gcStreamedCinematic* full = gcRegionBase::LoadStreamedCinematic(G(kFull));
    ASSERT_NE(full, nullptr);
    gcStreamedCinematic::s_nStreamedCinematic = 1;

    // Both slots and the loading pools are emptied; the slot pools leave the address look-up.
    gcStreamedCinematic* plain = gcRegionBase::LoadStreamedCinematic(G(kPlain));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Slot(1), nullptr);
    EXPECT_EQ(Slot(0), plain);
    EXPECT_FALSE(plain->IsChain());
    EXPECT_EQ(cMemPool::GetPoolFromPtr(plain), &m_game->GetLoadingPool());
    EXPECT_FALSE(LoadingPoolsInactive());
    EXPECT_TRUE(Inactive(m_game->GetCinematicPool(1)));

    // A full-screen one cannot load beside it: the loading pools are emptied again first.
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    full = gcRegionBase::LoadStreamedCinematic(G(kFull));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(Slot(0), nullptr);
    EXPECT_EQ(Slot(1), full);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(full), &m_game->GetCinematicPool(1));
    EXPECT_EQ(m_game->GetLoadingPool().GetAllocator()->GetUsedSize(), 0u);
}

// A package whose cinematic, or an event of it, is refused loads without it: the queue gets its
// result the first time and never retries the load.
TEST_F(gcRegionStreamedCinematicTest, APackageWithARefusedCinematicOrEventStillLoads)
{
    struct Case
    {
        cGUID guid;
        int events;
    };
    for (const Case& c : {Case{kRefusedCut, 0}, Case{kRefusedEvent, 2}}) {
        SCOPED_TRACE(GuidText(c.guid));
        gcStreamedCinematic* streamed = gcRegionBase::LoadStreamedCinematic(G(c.guid));
        ASSERT_NE(streamed, nullptr);
        EXPECT_EQ(Slot(1), streamed);
        EXPECT_EQ(streamed->GetGUID(), c.guid);
        EXPECT_EQ(streamed->GetCinematic()->GetNumEvents(), c.events);
        gcGame::ResetLoadingCinematicPools();
    }
}

// Through the queue: the package is loaded once, handed over and started, and no load is left pending.
TEST_F(gcRegionStreamedCinematicTest, TheQueueStartsAPackageWithARefusedCinematic)
{
    gcBackgroundLoader::SetSynchronous(true);
    gcBackgroundLoader::Get().PreLoad();
    m_map->QueueStreamedCinematic(G(kRefusedCut));
    auto current = [] { return Slot(gcStreamedCinematic::s_nStreamedCinematic); };
    for (int i = 0; i < 100 && current() == nullptr; ++i) {
        m_map->GetStreamedCinematics().Update();
    }
    ASSERT_NE(current(), nullptr) << "the load was given up or is still retried";
    EXPECT_EQ(current()->GetGUID(), kRefusedCut);
    EXPECT_EQ(m_map->GetStateFlags() & gcStreamedCinematicQueue::kNeedsLoad, 0u);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
    while (gcCinematicInstance::s_pFirstActive != nullptr) {
        gcCinematicInstance::s_pFirstActive->Stop(false);
    }
    gcBackgroundLoader::Get().PreLoad();
}

TEST_F(gcRegionStreamedCinematicTest, NothingIsLeftOfOneThatCannotLoad)
{
    // A GUID no entry names touches nothing: the loading screen stays.
    gcLoadingScreen* screen = LoadScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(gcRegionBase::LoadStreamedCinematic(G(cGUID())), nullptr);
    EXPECT_EQ(gcRegionBase::LoadStreamedCinematic(G(kUnnamed)), nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, screen);

    // A missing file and a block of another version: null, the slot empty, its pool unused.
    for (const cGUID& guid : {kMissing, kDamaged}) {
        EXPECT_EQ(gcRegionBase::LoadStreamedCinematic(G(guid)), nullptr) << GuidText(guid);
        EXPECT_EQ(Slot(0), nullptr);
        EXPECT_EQ(Slot(1), nullptr);
        EXPECT_EQ(m_game->GetCinematicPool(1).GetAllocator()->GetUsedSize(), 0u) << GuidText(guid);
    }
    // Without a file, one that is not full-screen leaves the loading pool empty.
    EXPECT_EQ(gcRegionBase::LoadStreamedCinematic(G(kPlainMissing)), nullptr);
    EXPECT_EQ(Slot(1), nullptr);
    EXPECT_EQ(m_game->GetLoadingPool().GetAllocator()->GetUsedSize(), 0u);

    // Without a game nothing can be had.
    gcGame::s_pGame = nullptr;
    EXPECT_EQ(gcRegionBase::LoadStreamedCinematic(G(kFull)), nullptr);
    EXPECT_EQ(Slot(1), nullptr);
    gcGame::s_pGame = m_game;
}

namespace {

constexpr cGUID kRegion{0x52470000, 0x21};
constexpr cGUID kMissingRegion{0x52470000, 0x22};
constexpr cGUID kRegionOwned{0x43494E00, 0x20};

// A package whose run lasts: one event far ahead.
ChunkFileWriter LongCinematicFile()
{
    snowtools::CinematicData cinematic;
    cinematic.events = {{5, "", 600 * 3600}};
    return CinematicFile(2, cinematic);
}

} // namespace

// The queue holds a load back while it would empty the pools that the current package lives in: it waits for
// that one's end instead of deleting it under its run.
TEST_F(gcRegionStreamedCinematicTest, ALoadThatWouldEmptyTheCurrentPackagesPoolsWaitsForItsEnd)
{
    ASSERT_TRUE(Put("Cinematics/" + GuidText(kFull) + ".cin", LongCinematicFile()));
    gcBackgroundLoader::SetSynchronous(true);
    gcBackgroundLoader::Get().PreLoad();
    gcStreamedCinematicQueue& queue = m_map->GetStreamedCinematics();
    // A full-screen package that cannot be stopped plays (in slot 1's own pools) while nothing is in progress; a
    // package that is not full-screen is asked for.
    gcStreamedCinematic* full = gcRegionBase::LoadStreamedCinematic(G(kFull));
    ASSERT_NE(full, nullptr);
    gcStreamedCinematic::s_nStreamedCinematic = full->GetSlot();
    ASSERT_NE(m_map->PlayCinematic(full->GetCinematic(), cHandle(), 1.0f, true), nullptr);
    queue.Queue(G(kPlain));
    ASSERT_NE(m_map->GetPendingStreamedCinematic(), nullptr);
    for (int i = 0; i < 40; ++i) {
        queue.Update();
    }
    EXPECT_EQ(gcStreamedCinematic::GetCurrent(), full);
    EXPECT_EQ(full->GetGUID(), kFull);
    EXPECT_FALSE(queue.IsLoadRunning());
    EXPECT_EQ(gcBackgroundLoader::Get().GetStreamedCinematicResult(), nullptr);

    // Once it has ended and gone, the other one loads into the emptied loading pool and starts.
    full->GetInstance()->Stop(true);
    auto current = [] { return gcStreamedCinematic::GetCurrent(); };
    for (int i = 0; i < 100 && (current() == nullptr || current()->GetGUID() != kPlain); ++i) {
        queue.Update();
    }
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->GetGUID(), kPlain);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(current()), &m_game->GetLoadingPool());
    while (gcCinematicInstance::s_pFirstActive != nullptr) {
        gcCinematicInstance::s_pFirstActive->Stop(false);
    }
    gcBackgroundLoader::Get().PreLoad();
}

// The loader's thread looks at the current package as it builds the one chained behind it: the end of the
// current one, handled in the map's frame meanwhile, deletes it only once the thread has ended.
TEST_F(gcRegionStreamedCinematicTest, TheCurrentPackageEndsBesideTheThreadThatBuildsItsSuccessor)
{
    ASSERT_TRUE(Put("Cinematics/" + GuidText(kFull) + ".cin", LongCinematicFile()));
    ASSERT_TRUE(Put("Cinematics/" + GuidText(kFull2) + ".cin", LongCinematicFile()));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcBackgroundLoader::SetSynchronous(true);
    loader.PreLoad();
    gcStreamedCinematicQueue& queue = m_map->GetStreamedCinematics();
    auto current = [] { return gcStreamedCinematic::GetCurrent(); };
    queue.Queue(G(kFull));
    for (int i = 0; i < 100 && (current() == nullptr || current()->GetInstance() == nullptr); ++i) {
        queue.Update();
    }
    ASSERT_NE(current(), nullptr);
    gcStreamedCinematic* first = current();
    ASSERT_NE(first->GetInstance(), nullptr);

    // The successor chains behind it; its load starts on the thread, and the current run ends at once.
    queue.Queue(G(kFull2));
    queue.Update();
    ASSERT_NE(m_map->GetPendingStreamedCinematic(), nullptr);
    gcBackgroundLoader::SetSynchronous(false);
    queue.Update();
    ASSERT_NE(m_map->GetStateFlags() & gcStreamedCinematicQueue::kLoadStarted, 0u);
    first->GetInstance()->Stop(true);
    queue.Update();
    gcBackgroundLoader::SetSynchronous(true);

    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->GetGUID(), kFull2);
    EXPECT_NE(current()->GetInstance(), nullptr);
    EXPECT_EQ(Slot(1 - gcStreamedCinematic::s_nStreamedCinematic), nullptr);
    loader.WaitForFinish();
    while (gcCinematicInstance::s_pFirstActive != nullptr) {
        gcCinematicInstance::s_pFirstActive->Stop(false);
    }
    loader.PreLoad();
}

// A region read on the thread for the first time, or dropped there when its file is missing, owns no package:
// it leaves the two slots to the main thread, which deletes the current package that has ended meanwhile.
TEST_F(gcRegionStreamedCinematicTest, ARegionReadOrDroppedOnTheThreadLeavesTheSlotsToTheMainThread)
{
    cStaticMemPool& slotPool = m_map->GetRegionPool(0);
    slotPool.Allocator().AllocPoolMemory(0x40000, nullptr);
    slotPool.SetOwner(m_map);
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegion) + ".rgn", snowtools::RegionFile("R")));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    for (const cGUID& region : {kRegion, kMissingRegion}) {
        SCOPED_TRACE(GuidText(region));
        gcStreamedCinematic* ended = gcRegionBase::LoadStreamedCinematic(G(kFull));
        ASSERT_NE(ended, nullptr);
        gcStreamedCinematic::s_nStreamedCinematic = ended->GetSlot();
        ended->NeedsDelete();
        StartRegionJobOnThread(region);
        m_map->GetStreamedCinematics().Update();
        const bool deleted = Slot(0) == nullptr && Slot(1) == nullptr;
        loader.WaitForFinish();
        gcBackgroundLoader::SetSynchronous(true);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(loader.GetLoadedRegion(0) != nullptr, region == kRegion);
        EXPECT_EQ(loader.IsFailed(), region != kRegion);
        loader.OnExit();
        loader.PreLoad();
    }

    // A region that did own a package still deletes it when it is dropped.
    ASSERT_TRUE(Put("Cinematics/" + GuidText(kRegionOwned) + ".cin", CinematicFile()));
    gcRegion* owner = Region(1, kRegionOwned);
    gcStreamedCinematic* owned = gcRegionBase::LoadStreamedCinematic(G(kRegionOwned));
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetOwner(), owner);
    m_regions.pop_back();
    delete owner;
    EXPECT_EQ(m_map->GetRegion(1), nullptr);
    EXPECT_EQ(Slot(0), nullptr);
    EXPECT_EQ(Slot(1), nullptr);
}
