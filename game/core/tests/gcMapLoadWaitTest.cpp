// The map's waits for its own loads end beside what they do not drive: a streamed-cinematic package whose file is
// missing, tried again for as long as it is pending, and a host's package held until every ready client has
// reported the host's regions. The objects and regions they do drive still load.

#include "core/memory/cMemPool.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/CinematicWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

using gctest::GuidText;

constexpr cGUID kMap{0x4D415000, 0x61};
constexpr cGUID kRegionA{0x52470000, 0x2A};
constexpr cGUID kRegionB{0x52470000, 0x2B};
constexpr cGUID kRegionC{0x52470000, 0x2C};
constexpr cGUID kMissingPackage{0x43494E00, 0x31};
constexpr cGUID kPackage{0x43494E00, 0x32};
constexpr cGUID kTemplates[2] = {{0x54500000, 0x31}, {0x54500000, 0x32}};

// Calls of the host's region query, which each test of the clients' readiness makes; past the bound a client
// that never reported is made to report, so that a wait that spins on the test ends and the count shows it.
int s_syncTests = 0;
constexpr int kSyncTestBound = 10000;
nwConnectionHandle s_hClient = 0;

void SetClientMask(unsigned int mask)
{
    if (nwConnection* client = nwSocket::GetConnection(s_hClient)) {
        client->SetSendMask(mask);
    }
}

int CurrentRegionIndex(int which)
{
    if (++s_syncTests > kSyncTestBound) {
        SetClientMask(~0u);
    }
    return which == 0 ? 0 : -1;
}

} // namespace

class MapLoadWaitTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        m_game = StartLoaderGame(m_gamePool);
        ASSERT_NE(m_game, nullptr);
        gcMap::SetInitialRegions(gcMap::gcInitialRegions());
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        snowtools::MapRecord record;
        record.preset = 1;
        record.defaultRegionSetId = 0x52;
        record.groups = {{"Act", {gctest::RegionSet(0x51, kRegionA, kRegionB), gctest::RegionSet(0x52, kRegionC)}}};
        ASSERT_TRUE(Put("Maps/" + GuidText(kMap) + ".map", snowtools::MapFile(record)));
        for (const cGUID& region : {kRegionA, kRegionB, kRegionC}) {
            ASSERT_TRUE(Put("Regions/" + GuidText(region) + ".rgn", snowtools::RegionFile("R")));
        }
        for (const cGUID& guid : kTemplates) {
            ASSERT_TRUE(Put("EntityTemplates/" + GuidText(guid) + ".et",
                            gctest::TemplateFile(GuidText(guid), cObject::kFlagProperty)));
        }
        // A package whose run lasts: one event far ahead.
        snowtools::CinematicData cinematic;
        cinematic.events = {{5, "", 600 * 3600}};
        snowtools::ChunkFileWriter package;
        package.BeginFile();
        gctest::ObjectHeader(package, "Streamed");
        snowtools::WriteStreamedCinematicBlock(package, "Streamed", cinematic, 2);
        package.EndFile();
        ASSERT_TRUE(Put("Cinematics/" + GuidText(kPackage) + ".cin", package));

        m_map = m_game->LoadMap(cGUIDT<gcMap>(kMap), true);
        ASSERT_NE(m_map, nullptr);
        ASSERT_EQ(SlotGuid(0), kRegionC);
        m_map->SetStateFlags(gcMap::kRunning);
        gcStreamedCinematicConfigGroup* entries = m_map->AddStreamedCinematicGroup();
        ASSERT_NE(entries, nullptr);
        // The missing package's file was never written.
        entries->AddEntry(kMissingPackage, false, false);
        entries->AddEntry(kPackage, false, false);
        gcMap::s_nObjectsToLoad = 0;
    }

    void TearDown() override
    {
        RestartLoader(true);
        gcNetGame::s_hooks.currentRegionIndex = nullptr;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nMaxConnections = m_savedMaxConnections;
        s_hClient = 0;
        snowtools::CloseGameSocket();
        while (gcCinematicInstance::s_pFirstActive != nullptr) {
            gcCinematicInstance::s_pFirstActive->Stop(false);
        }
        delete gcMap::Get();
        gcGame::ResetLoadingCinematicPools();
        for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
            streamed = nullptr;
        }
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        gcMap::s_nObjectsToLoad = 0;
        delete m_game;
        GameCoreTest::TearDown();
    }

    cGUID SlotGuid(int slot) const
    {
        const gcRegion* region = m_map->GetRegionInSlot(slot);
        return region != nullptr ? region->GetGUID() : cGUID();
    }
    bool Loaded(const cGUID& guid) const { return m_map->FindObject(gcEntityTemplate::Type(), guid, false) != nullptr; }
    void QueueTemplates()
    {
        for (int group = 0; group < 2; ++group) {
            gcMap::LoadObjectBackgroundAdd(group, gcEntityTemplate::Type(), kTemplates[group]);
        }
    }
    unsigned int ObjectBits() const
    {
        return m_map->GetStateFlags() & (gcMap::kObjectLoadRequested | gcMap::kObjectLoadsRunning);
    }
    const gcStreamedCinematicQueue& Queue() const { return m_map->GetStreamedCinematics(); }
    bool IsPending(const cGUID& guid) const
    {
        return Queue().GetPending() != nullptr && Queue().GetPending()->m_guid == cGUIDT<gcStreamedCinematic>(guid);
    }
    static bool IsCurrent(const cGUID& guid)
    {
        const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
        return current != nullptr && current->GetGUID() == guid;
    }
    // The loading steps of n map frames, in the update's order.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_map->HandleSingleRegionLoading();
            m_map->HandleMultiRegionLoading(false, true);
            m_map->HandleObjectLoading();
            m_map->GetStreamedCinematics().Update();
        }
    }
    // Frames until done() holds, at most 200 of them, each after the loader's thread has ended; whether it held.
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 200; ++i) {
            gcBackgroundLoader::Get().WaitForThread();
            if (done()) {
                return true;
            }
            Frames(1);
        }
        gcBackgroundLoader::Get().WaitForThread();
        return done();
    }
    // The package's load has been tried and yielded nothing.
    static bool Failed() { return gcBackgroundLoader::Get().IsFailed(); }
    // Objects queued and a two-region load beside a package whose file is missing, the loader on its own
    // thread or not.
    void LoadBesideAMissingPackage(bool onThread)
    {
        gcBackgroundLoader::SetSynchronous(!onThread);
        m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(kMissingPackage));
        ASSERT_TRUE(FramesUntil(Failed)) << "the package's load never failed";
        ASSERT_TRUE(Queue().IsLoadRunning());
        QueueTemplates();

        LoadTwoRegions();
        gcBackgroundLoader::Get().WaitForThread();

        EXPECT_EQ(SlotGuid(0), kRegionA);
        EXPECT_EQ(SlotGuid(1), kRegionB);
        EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
        EXPECT_EQ(m_map->GetStateFlags() & gcMap::kMultiRegionRequest, 0u);
        EXPECT_TRUE(Loaded(kTemplates[0]));
        EXPECT_TRUE(Loaded(kTemplates[1]));
        EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
        EXPECT_EQ(ObjectBits(), 0u);
        EXPECT_TRUE(IsPending(kMissingPackage));
        EXPECT_TRUE(FramesUntil(Failed));
        EXPECT_TRUE(IsPending(kMissingPackage));
    }
    // A two-region request, carried out by the frame's multi-region step.
    void LoadTwoRegions()
    {
        const cGUIDT<gcRegion> regions[2] = {cGUIDT<gcRegion>(kRegionA), cGUIDT<gcRegion>(kRegionB)};
        ASSERT_TRUE(m_map->LoadRegionsBackground(regions, nullptr, nullptr, false, false));
        m_map->HandleMultiRegionLoading(false, true);
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    int m_savedMaxConnections = gcNetGame::s_nMaxConnections;
};

// The multi-region path waits for the loader (with the package failing on it) and loads the queued objects in the
// foreground before its regions: both end, the objects and the regions are there, and the package stays pending
// for later frames to try again.
TEST_F(MapLoadWaitTest, AMissingPackageBesideQueuedObjectsAndATwoRegionLoadLetsTheLoadEnd)
{
    LoadBesideAMissingPackage(false);
}

TEST_F(MapLoadWaitTest, AMissingPackageBesideQueuedObjectsAndATwoRegionLoadOnTheLoaderThreadLetsTheLoadEnd)
{
    LoadBesideAMissingPackage(true);
}

// In the frames a package goes before an object batch, but one whose load keeps failing keeps no batch from the
// loader: the batch loads between its tries, which go on after it.
TEST_F(MapLoadWaitTest, AFailingPackageKeepsNoBatchOffTheLoaderInTheFrames)
{
    m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(kMissingPackage));
    ASSERT_TRUE(FramesUntil(Failed));
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kObjectLoadRequested);
    QueueTemplates();
    EXPECT_TRUE(FramesUntil([this] { return Loaded(kTemplates[0]) && ObjectBits() == 0; }));
    EXPECT_TRUE(Loaded(kTemplates[1]));
    EXPECT_TRUE(IsPending(kMissingPackage));
    EXPECT_TRUE(FramesUntil(Failed));
}

// Nor does it keep a single-region request off the loader: the request takes its steps between the package's
// tries, and the package is tried again once the region is in.
TEST_F(MapLoadWaitTest, AFailingPackageKeepsNoSingleRegionRequestOffTheLoaderInTheFrames)
{
    m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(kMissingPackage));
    ASSERT_TRUE(FramesUntil(Failed));
    const cGUIDT<gcRegion> regions[2] = {cGUIDT<gcRegion>(kRegionA), cGUIDT<gcRegion>()};
    ASSERT_TRUE(m_map->LoadRegionsBackground(regions, nullptr, nullptr, false, false));
    ASSERT_EQ(m_map->GetStateFlags() & gcMap::kMultiRegionRequest, 0u);
    EXPECT_TRUE(FramesUntil([this] { return m_map->GetRegionRequestCount() == 0; }));
    EXPECT_EQ(SlotGuid(0), kRegionA);
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kRegionLoadRunning, 0u);
    EXPECT_TRUE(IsPending(kMissingPackage));
    EXPECT_TRUE(FramesUntil(Failed));
}

// A package whose load has yielded its result keeps a batch off the loader until it has been handed over: the
// batch's preparation of the loader would drop it.
TEST_F(MapLoadWaitTest, APackageThatLoadsGoesBeforeABatchInTheFrames)
{
    m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(kPackage));
    Frames(2);
    ASSERT_NE(gcBackgroundLoader::Get().GetStreamedCinematicResult(), nullptr);
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kObjectLoadRequested);
    QueueTemplates();
    Frames(1);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 2) << "the batch took the loader from a result not handed over";
    EXPECT_TRUE(FramesUntil([] { return IsCurrent(kPackage); }));
    EXPECT_TRUE(FramesUntil([this] { return ObjectBits() == 0; }));
    EXPECT_TRUE(Loaded(kTemplates[0]));
}

// The foreground object load hands a package's finished load over before its batch takes the loader, whose
// preparation would drop it.
TEST_F(MapLoadWaitTest, TheForegroundObjectLoadHandsAFinishedPackageOverFirst)
{
    m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(kPackage));
    Frames(2);
    ASSERT_NE(gcBackgroundLoader::Get().GetStreamedCinematicResult(), nullptr);
    QueueTemplates();
    m_map->HandleObjectLoadingForeground();
    EXPECT_TRUE(IsCurrent(kPackage));
    EXPECT_NE(gcStreamedCinematic::GetCurrent()->GetInstance(), nullptr);
    EXPECT_TRUE(Loaded(kTemplates[0]));
    EXPECT_TRUE(Loaded(kTemplates[1]));
    EXPECT_EQ(ObjectBits(), 0u);
}

// A host's package waits for a client that has not reported the host's regions; the waits run no network update,
// so that report cannot come while they run: the map's end, a two-region load and the foreground object load end
// beside the held package. Once the client reports, the frames load and start it.
TEST_F(MapLoadWaitTest, AHostsPackageHeldForAClientLetsEveryWaitEnd)
{
    ASSERT_TRUE(snowtools::OpenGameSocket());
    s_hClient = snowtools::AddConnection();
    ASSERT_NE(s_hClient, 0u);
    // Ready, without the bit of the host's region.
    SetClientMask(gcNetGame::kMaskReady);
    gcNetGame::s_nMaxConnections = 2;
    gcNetGame::s_hooks.currentRegionIndex = &CurrentRegionIndex;
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    s_syncTests = 0;

    m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(kPackage));
    Frames(4);
    ASSERT_TRUE(Queue().IsLoadRunning());
    ASSERT_GT(s_syncTests, 0) << "the load was not held at the clients' test";

    const std::pair<const char*, std::function<void()>> waits[] = {
        {"the map's end", [] { gcBackgroundLoader::Get().OnExit(); }},
        {"a two-region load", [this] { LoadTwoRegions(); }},
        {"the foreground object load",
         [this] {
             QueueTemplates();
             m_map->HandleObjectLoadingForeground();
         }},
    };
    for (const auto& [what, wait] : waits) {
        SCOPED_TRACE(what);
        s_syncTests = 0;
        wait();
        EXPECT_LT(s_syncTests, 100);
        EXPECT_TRUE(IsPending(kPackage));
        EXPECT_EQ(m_map->GetStateFlags() & gcStreamedCinematicQueue::kLoadStarted, 0u);
        EXPECT_EQ(gcBackgroundLoader::Get().GetStreamedCinematicResult(), nullptr);
        EXPECT_EQ(gcStreamedCinematic::GetCurrent(), nullptr);
    }
    EXPECT_EQ(SlotGuid(0), kRegionA);
    EXPECT_EQ(SlotGuid(1), kRegionB);
    EXPECT_TRUE(Loaded(kTemplates[0]));
    EXPECT_TRUE(Loaded(kTemplates[1]));

    SetClientMask(gcNetGame::kMaskReady | gcNetGame::RegionBit(0));
    EXPECT_TRUE(FramesUntil([] { return IsCurrent(kPackage); }));
}
