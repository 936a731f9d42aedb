// What the main thread does while the loader's thread builds a map or reads a region for the running one: the
// loading screen's frames see no map until the map job has ended, a request for the next map made meanwhile waits
// for the next load, and the running map's cameras and objects stay as its own state says.

#include "core/files/cInStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "core/system/cThread.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcRegion.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/LoaderHoldPoint.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/loading/gcDoLoadMap.h"
#include "game/script/loading/gcDoLoadRegionSet.h"
#include "game/script/loading/gcValMapLoading.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/ui/managers/gcViewport.h"
#include "math/mOCS.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

using gctest::HoldOnce;
using gctest::s_pHold;
using gctest::tHoldPoint;

// An object in a file of its own, kept by a factory's constant group, whose read stops at the hold point.
class tHoldObject : public gcConstant
{
    SNOW_TYPE(tHoldObject)
public:
    explicit tHoldObject(cBase* owner) : gcConstant(owner) {}
    bool Read(cFile& file, cMemPool*) override
    {
        HoldOnce();
        cReadBlock block(file, 1);
        block.Skip();
        return true;
    }
};
SNOW_DEFINE_TYPE(tHoldObject, gcConstant, 708, "HoldObjects", "hob", cType::kFlagExternal)

namespace {

using gctest::GuidText;
using gctest::RegionSet;
using snowtools::ChunkFileWriter;
using snowtools::MapRecord;

constexpr cGUID kMapA{0x4D415000, 0x51};
constexpr cGUID kMapB{0x4D415000, 0x52};
constexpr cGUID kRegionA{0x52470000, 0x1A};
constexpr cGUID kRegionB{0x52470000, 0x1B};
constexpr cGUID kRegionC{0x52470000, 0x1C};
constexpr cGUID kHeld{0x484F4C00, 1};
constexpr cGUID kTemplate{0x54500000, 9};
constexpr int32_t kConstantGroupTypeId = 124;
constexpr int kConstantGroupSlot = 10;

gcMap::gcInitialRegions Request(const cGUID& first, const cGUID& second, int group = -1, int set = -1)
{
    gcMap::gcInitialRegions request;
    request.regions[0] = cGUIDT<gcRegion>(first);
    request.regions[1] = cGUIDT<gcRegion>(second);
    request.nSetGroup = group;
    request.nSetIndex = set;
    return request;
}

// The host's lobby: the network update hands it the session's settings every frame, the current map's index
// among them, and it runs the test's frame work there.
class tLobby : public nwLobby
{
public:
    void SetSessionSettings(const nwLobbyGame& game) override
    {
        m_indices.push_back(game.m_nMapIndex);
        if (m_onFrame) {
            m_onFrame();
        }
    }

    std::vector<int> m_indices;
    std::function<void()> m_onFrame;
};

} // namespace

class gcMapJobTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        tHoldObject::Type();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        m_game = static_cast<gcGame*>(gcGame::New(&m_gamePool, nullptr));
        ASSERT_NE(m_game, nullptr);
        ASSERT_TRUE(m_game->GetMaps().SetSize(2, cGUIDT<gcMap>()));
        m_game->GetMaps()[0] = cGUIDT<gcMap>(kMapA);
        m_game->GetMaps()[1] = cGUIDT<gcMap>(kMapB);
        m_game->SetStartMap(cGUIDT<gcMap>(kMapA));
        m_bSynchronous = gcBackgroundLoader::IsSynchronous();
        gcBackgroundLoader::Get().PreLoad();
        gcMap::SetInitialRegions(gcMap::gcInitialRegions());
        for (const cGUID& region : {kRegionA, kRegionB, kRegionC}) {
            ASSERT_TRUE(Put("Regions/" + GuidText(region) + ".rgn", snowtools::RegionFile("R")));
        }
    }
    void TearDown() override
    {
        RestartLoader(m_bSynchronous);
        gcMap::s_pOnRegionRead = nullptr;
        s_pHold.store(nullptr);
        delete gcMap::Get();
        gcMap::SetInitialRegions(gcMap::gcInitialRegions());
        delete m_game;
        GameCoreTest::TearDown();
    }

    bool PutMap(const cGUID& guid, const MapRecord& record)
    {
        return Put("Maps/" + GuidText(guid) + ".map", snowtools::MapFile(record));
    }
    // A map of preset 1 whose set 0x51 holds regions A and B.
    static MapRecord LoadingMap()
    {
        MapRecord record;
        record.preset = 1;
        record.groups = {{"Act", {RegionSet(0x51, kRegionA, kRegionB), RegionSet(0x52, kRegionC, cGUID())}}};
        return record;
    }
    // A map whose read stops at the hold object among its own constants, then fails on a count of region-set
    // groups that the block does not hold.
    bool PutFailingMap(const cGUID& guid)
    {
        ChunkFileWriter object;
        object.BeginFile();
        gctest::ObjectHeader(object, "Held");
        object.BeginBlock(1);
        object.U32(0);
        object.EndBlock();
        object.EndFile();
        if (!Put("HoldObjects/" + GuidText(kHeld) + ".hob", object)) {
            return false;
        }
        MapRecord record;
        record.groupRecords.resize(kConstantGroupSlot + 1);
        record.groupRecords[kConstantGroupSlot].typeId = kConstantGroupTypeId;
        record.groupRecords[kConstantGroupSlot].entries.push_back([](ChunkFileWriter& w) {
            gctest::LoadedReference(w, static_cast<int16_t>(tHoldObject::Type()->GetTypeId()), kHeld);
        });
        record.countOverride = 5;
        return PutMap(guid, record);
    }
    // A current map of the test's own with memory in region slot 0's pool.
    gcMap* MakeMap()
    {
        gcMap* map = new (&m_mapPool) gcMap(m_game);
        m_mapPool.SetOwner(map);
        map->SetGUID(kMapB);
        cStaticMemPool& slot = map->GetRegionPool(0);
        slot.Allocator().AllocPoolMemory(0x40000, nullptr);
        slot.SetOwner(map);
        return map;
    }
    // Starts a region job for region A into slot 0 on the loader's thread, which stops at hold once it has read
    // the region; whether it got there.
    static bool StartHeldRegionJob(tHoldPoint& hold)
    {
        hold.Arm();
        gcMap::s_pOnRegionRead = [](gcRegion*, int) { HoldOnce(); };
        return hold.WaitForArrival(StartRegionJobOnThread(kRegionA));
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcGame* m_game = nullptr;
    bool m_bSynchronous = true;
};

TEST_F(gcMapJobTest, TheLoadingFramesSeeNoMapWhileTheThreadBuildsOneAndKeepTheNextRequestForTheNextLoad)
{
    // A host's session whose lobby hears every loading frame's network update; the game's receipts installed.
    gcGame::InstallNetGameHooks(true);
    ASSERT_TRUE(snowtools::OpenGameSocket());
    const nwConnectionHandle peer = snowtools::AddConnection();
    ASSERT_NE(peer, 0u);
    nwSocket::GetSocket(nwNetwork::GetGameSocket())->SetAcceptsConnections(true);
    constexpr unsigned int kHost = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    gcNetGame::s_nFlags = kHost;
    tLobby lobby;
    nwNetwork::s_pPlatformLobby = &lobby;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();

    // The map job is held with the map made, inside its initial regions' load or inside its file's read.
    for (const bool loads : {true, false}) {
        SCOPED_TRACE(loads ? "a map that loads" : "a map whose file fails");
        ASSERT_TRUE(loads ? PutMap(kMapA, LoadingMap()) : PutFailingMap(kMapA));
        // The first request: regions A and B.
        gcMap::SetInitialRegions(Request(kRegionA, kRegionB));
        m_game->m_nextMap = cGUIDT<gcMap>(kMapA);
        m_game->m_nMapLoadTag = 5;
        static std::vector<std::pair<cGUID, int>> s_reads;
        s_reads.clear();
        gcMap::s_pOnRegionRead = [](gcRegion* region, int slot) {
            s_reads.emplace_back(region->GetGUID(), slot);
            HoldOnce();
        };
        tHoldPoint hold;
        hold.Arm();

        bool arrived = false;
        std::vector<float> modes;
        float loadMap = -1.0f;
        float loadRegionSet = -1.0f;
        lobby.m_indices.clear();
        bool done = false;
        lobby.m_onFrame = [&] {
            if (done) {
                return;
            }
            done = true;
            arrived = hold.WaitForArrival(loader);
            for (int mode = gcValMapLoading::kMapLoading; mode <= gcValMapLoading::kGameLoaded; ++mode) {
                for (const bool flag : {false, true}) {
                    gcValMapLoading value(nullptr);
                    value.m_nMode = mode;
                    value.m_bFlag = flag;
                    modes.push_back(value.Evaluate());
                }
            }
            // A script asks for map B starting with set (0, 1) ...
            gcDoLoadMap change(nullptr);
            change.m_map = cGUIDT<gcMap>(kMapB);
            change.m_nOperation = gcDoLoadMap::kChangeMap;
            for (const auto& [slot, number] :
                 {std::pair{&change.m_regionSetGroup, 0.0f}, {&change.m_regionSetIndex, 1.0f}}) {
                auto* value = new gcValNumber(&change);
                value->SetValue(number);
                slot->Set(value);
            }
            loadMap = change.Evaluate();
            gcDoLoadRegionSet regionSet(nullptr);
            regionSet.m_nRegionSetId = 0x52;
            loadRegionSet = regionSet.Evaluate();
            // ... and a server names it with region C, as its client hears it.
            gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
            gcNetGame::s_hClientConnection = peer;
            gcMsgLoadMap named;
            named.m_map = kMapB;
            named.m_nLoadTag = 9;
            named.m_regions[0] = kRegionC;
            gcMapHandshake::OnLoadMap(named, peer);
            gcNetGame::s_nFlags = kHost;
            gcNetGame::s_hClientConnection = 0;
            hold.Release();
        };

        gcBackgroundLoader::SetSynchronous(false);
        gcMap* map = gcMap::LoadBackground(cGUIDT<gcMap>(kMapA), cGUIDT<gcLoadingScreen>(), 5);
        if (!done) {
            hold.Release();
        }
        ASSERT_TRUE(arrived) << "the thread ended its job before the hold point";

        // Nothing of the map being built: a map job runs (of the start map), no map has loaded and none has
        // regions queued; the next map is entry 0; the loader runs; the game is not loading and not loaded.
        const std::vector<float> expected = {1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
        EXPECT_EQ(modes, expected);
        ASSERT_FALSE(lobby.m_indices.empty());
        EXPECT_EQ(lobby.m_indices.front(), -1) << "the host's session named a map being built";
        EXPECT_EQ(loadMap, 1.0f);
        EXPECT_EQ(loadRegionSet, 0.0f) << "a region set was asked of a map being built";
        EXPECT_EQ(m_game->m_nextMap, cGUIDT<gcMap>(kMapB));
        EXPECT_EQ(m_game->m_nMapLoadTag, 9u);
        // The second request waits for the next load whole: the message's regions, the statement's set.
        EXPECT_TRUE(gcMap::GetInitialRegions() == Request(kRegionC, cGUID(), 0, 1));
        if (loads) {
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(gcMap::Get(), map);
            // Built with the first request, and not asked to end while it was being built.
            EXPECT_EQ(s_reads, (std::vector<std::pair<cGUID, int>>{{kRegionA, 0}, {kRegionB, 1}}));
            ASSERT_NE(map->GetRegion(0), nullptr);
            ASSERT_NE(map->GetRegion(1), nullptr);
            EXPECT_EQ(map->GetRegion(0)->GetGUID(), kRegionA);
            EXPECT_EQ(map->GetRegion(1)->GetGUID(), kRegionB);
            EXPECT_EQ(map->GetStateFlags() & gcMap::kEndRequested, 0u);
            EXPECT_EQ(map->GetLoadTag(), 5u);
            delete map;
        } else {
            EXPECT_EQ(map, nullptr);
            EXPECT_TRUE(loader.IsFailed());
            EXPECT_EQ(gcMap::Get(), nullptr);
        }
    }

    lobby.m_onFrame = nullptr;
    nwNetwork::s_pPlatformLobby = nullptr;
    gcNetGame::s_nFlags = 0;
    gcGame::InstallNetGameHooks(false);
    snowtools::CloseGameSocket();
}

TEST_F(gcMapJobTest, AMapJobUsesTheRequestTheStaticsHeldAndLeavesAnUnusedOneForTheNextLoad)
{
    ASSERT_TRUE(PutMap(kMapA, [] {
        MapRecord record = LoadingMap();
        record.defaultRegionSetId = 0x52;
        return record;
    }()));
    const struct
    {
        const char* what;
        cGUID map;
        gcMap::gcInitialRegions before;
        std::pair<cGUID, cGUID> slots;
        gcMap::gcInitialRegions after;
    } kCases[] = {
        // Both regions are taken; the set stays for a later map, as the statics' own consumer left it.
        {"regions", kMapA, Request(kRegionA, kRegionB, 0, 1), {kRegionA, kRegionB}, Request(cGUID(), cGUID(), 0, 1)},
        {"a set", kMapA, Request(cGUID(), cGUID(), 0, 1), {kRegionC, cGUID()}, Request(cGUID(), cGUID())},
        // A set with a negative number is neither used nor reset: the map's default set loads.
        {"no set", kMapA, Request(cGUID(), cGUID(), 0, -1), {kRegionC, cGUID()}, Request(cGUID(), cGUID(), 0, -1)},
        // No map was made: the request waits for the next load.
        {"a missing map", kMapB, Request(kRegionA, kRegionB, 0, 1), {}, Request(kRegionA, kRegionB, 0, 1)},
    };
    gcBackgroundLoader::SetSynchronous(true);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        gcMap::SetInitialRegions(c.before);
        gcMap* map = gcMap::LoadBackground(cGUIDT<gcMap>(c.map), cGUIDT<gcLoadingScreen>(), 3);
        EXPECT_TRUE(gcMap::GetInitialRegions() == c.after);
        if (c.map == kMapB) {
            EXPECT_EQ(map, nullptr);
            continue;
        }
        ASSERT_NE(map, nullptr);
        const gcRegionBase* first = map->GetRegion(0);
        const gcRegionBase* second = map->GetRegion(1);
        EXPECT_EQ(first != nullptr ? first->GetGUID() : cGUID(), c.slots.first);
        EXPECT_EQ(second != nullptr ? second->GetGUID() : cGUID(), c.slots.second);
        delete map;
    }

    // A load outside any map job takes the statics in place.
    gcMap::SetInitialRegions(Request(kRegionB, cGUID()));
    gcMap* map = m_game->LoadMap(cGUIDT<gcMap>(kMapA), true);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GetRegion(0), nullptr);
    EXPECT_EQ(map->GetRegion(0)->GetGUID(), kRegionB);
    EXPECT_TRUE(gcMap::GetInitialRegions() == Request(cGUID(), cGUID()));
    delete map;
}

TEST_F(gcMapJobTest, ACaptureAskedForBesideARegionJobThatLinksATemplateIntoTheMapIsTakenByTheFrameAfterIt)
{
    // Region A places an entity of a template the map lacks: reading it, the loader's thread links the template
    // into the map's template group, which the capture walks.
    tHoldTemplate::Type();
    ASSERT_TRUE(PutMap(kMapA, LoadingMap()));
    snowtools::RegionRecord region;
    region.groupRecords.resize(8);
    region.groupRecords[7].typeId = 141;
    region.groupRecords[7].entries.push_back([](ChunkFileWriter& w) {
        snowtools::RefData ref;
        ref.typeId = 140;
        ref.high = 0x454E0000;
        ref.low = 1;
        ref.name = "Placed";
        ref.memorySize = 0x800;
        ref.load = true;
        ref.data = [](ChunkFileWriter& data) {
            snowtools::EntityData d;
            d.templateRef.type = static_cast<int16_t>(tHoldTemplate::Type()->GetTypeId());
            d.templateRef.high = kTemplate.m_high;
            d.templateRef.low = kTemplate.m_low;
            d.templateRef.load = true;
            d.model.hasColors = false;
            snowtools::WriteEntity(data, d);
        };
        snowtools::WriteRef(w, ref);
    });
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegionA) + ".rgn", snowtools::RegionFile(region)));
    ChunkFileWriter tmpl;
    tmpl.BeginFile();
    gctest::ObjectHeader(tmpl, "Held");
    gctest::ObjectPart(tmpl, "Held");
    tmpl.EndFile();
    ASSERT_TRUE(Put("EntityTemplates/" + GuidText(kTemplate) + ".et", tmpl));

    gcBackgroundLoader::SetSynchronous(true);
    gcMap* map = gcMap::LoadBackground(cGUIDT<gcMap>(kMapA), cGUIDT<gcLoadingScreen>(), 3);
    ASSERT_NE(map, nullptr);
    map->SetStateFlags(map->GetStateFlags() | gcMap::kRunning);
    gcGameSettings& settings = m_game->m_settings;
    gctest::ReadyCaptures(settings, m_gamePool);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // What each capture found as it was written: the template linked, the thread stopped, the region in the world.
    static std::vector<std::tuple<bool, bool, bool>> s_saved;
    s_saved.clear();
    class tNoteSaved : public gcAction
    {
    public:
        tNoteSaved() : gcAction(nullptr) {}
        void AssignCopy(const cBase*) override {}
        float Evaluate() const override
        {
            gcMap* current = gcMap::Get();
            const gcRegion* region = current != nullptr ? current->GetRegionInSlot(0) : nullptr;
            const bool linked =
                current != nullptr && current->FindObject(gcEntityTemplate::Type(), kTemplate, false) != nullptr;
            s_saved.emplace_back(linked, !gcBackgroundLoader::Get().IsRunning(),
                                 region != nullptr && region->IsInWorld());
            return 1.0f;
        }
    };
    m_game->GetEvent(gcGame::kEventGameSaved).GetStatements().Append(new tNoteSaved());
    // The loading and capture steps of a frame's update, in their order.
    auto frame = [map, &settings] {
        map->HandleSingleRegionLoading();
        map->HandleMultiRegionLoading(false, true);
        map->HandleObjectLoading();
        if ((settings.m_nStateFlags & gcGameSettings::kCaptureRequested) != 0) {
            settings.SaveGameCapture();
        }
    };

    const cGUIDT<gcRegion> regions[2] = {cGUIDT<gcRegion>(kRegionA), cGUIDT<gcRegion>()};
    ASSERT_TRUE(map->LoadRegionsBackground(regions, nullptr, nullptr, false, false));
    frame();
    // Asked for in the load's first frames, before the job starts: kept for disk capture 1.
    EXPECT_EQ(gctest::SaveGameOperation(gcDoSaveGameOp::kSaveCapture, 0.0f, 1.0f), 1.0f);
    frame();
    tHoldPoint hold;
    hold.Arm();
    gcBackgroundLoader::SetSynchronous(false);
    frame();
    ASSERT_TRUE(loader.IsRunning());
    // Asked for in every frame while the thread reads the region and links the template: kept once, for disk
    // capture 2.
    const bool met = hold.RunBeside(loader, [&] {
        EXPECT_EQ(gctest::SaveGameOperation(gcDoSaveGameOp::kSaveCapture, 0.0f, 2.0f), 1.0f);
        frame();
    });
    frame();
    gcBackgroundLoader::SetSynchronous(true);
    ASSERT_TRUE(met) << "the thread did not read the template";
    ASSERT_NE(map->GetRegionInSlot(0), nullptr);

    // A frame after the job took both, each to its own disk capture, with the template in the group it walked and
    // the region in the world.
    EXPECT_EQ(s_saved, (std::vector<std::tuple<bool, bool, bool>>{{true, true, true}, {true, true, true}}));
    EXPECT_EQ(settings.m_nStateFlags & gcGameSettings::kCaptureRequested, 0u);
    EXPECT_TRUE(settings.m_captureValid[0]);
    EXPECT_TRUE(settings.GetGameSaveAvailOnDisk(1));
    EXPECT_TRUE(settings.GetGameSaveAvailOnDisk(2));
    EXPECT_FALSE(settings.GetGameSaveAvailOnDisk(0));
    cInStream in(settings.m_captures[0].GetData(), settings.m_captures[0].GetSize());
    gcSaveGameHeader header;
    gcGameSettings::ReadSaveGameHeader(in, header);
    EXPECT_EQ(header.map, kMapA);
    EXPECT_EQ(header.loadedRegions[0], kRegionA);

    // The region leaves as the handlers unload it, with what it linked into the map.
    gcRegion* loaded = map->GetRegionInSlot(0);
    loaded->RemoveFromWorld();
    map->OnMemPoolReset(&map->GetRegionPool(0), loaded->GetVisitMask());
    map->DeleteRegion(0);
    EXPECT_EQ(map->FindObject(gcEntityTemplate::Type(), kTemplate, false), nullptr);
}

TEST_F(gcMapJobTest, TheRunningMapsCamerasFollowWhileARegionLoadsAndHoldOnlyForItsPause)
{
    gcMap* map = MakeMap();
    auto* tmpl = new (&m_mapPool) gcEntityTemplate(map);
    ASSERT_TRUE(map->FindGroup(gcEntityTemplate::Type())->AddObject(tmpl, cGUID(0x54500000, 8), false, false));
    cDynamicMemPool entities{"Entities", 0x80000, 0};
    auto* hero = new (&entities) gcEntity(nullptr);
    hero->SetTemplate(tmpl);
    hero->Reset(&entities, false);
    ASSERT_TRUE(cManager::Add(hero));
    mOCS frame = mOCS::Identity();
    frame.origin = mVec3(0.0f, 10.0f, 1.5f);
    hero->GetModel().ApplyLocalToWorld(frame);

    gcViewport& viewport = gcViewport::s_viewports[0];
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        map->SetStateFlags((map->GetStateFlags() | gcMap::kRunning) & ~gcMap::kPaused);
        if (paused) {
            map->SetStateFlags(map->GetStateFlags() | gcMap::kPaused);
        }
        viewport = gcViewport();
        viewport.m_bActive = true;
        viewport.m_gameCamera.Follow(0, cHandleT<gcEntity>(hero));
        const mVec3 start = viewport.GetCamera().m_cameraToWorld.origin;

        tHoldPoint hold;
        const bool arrived = StartHeldRegionJob(hold);
        if (arrived) {
            gcViewport::UpdateAll(10);
        }
        const mVec3 after = viewport.GetCamera().m_cameraToWorld.origin;
        hold.Release();
        gcBackgroundLoader::Get().WaitForFinish();
        ASSERT_TRUE(arrived);
        EXPECT_FALSE(gcBackgroundLoader::Get().IsFailed());
        const bool moved = !(after.x == start.x && after.y == start.y && after.z == start.z);
        EXPECT_EQ(moved, !paused);
        if (!paused) {
            EXPECT_GT(after.y, start.y) << "the camera did not go towards the entity";
        }
        gcBackgroundLoader::Get().OnExit();
    }
    viewport = gcViewport();
    delete hero;
}

TEST_F(gcMapJobTest, ADeleteOfLoadedObjectsCleansTheMapOnlyOnceARegionReadOnTheThreadHasEnded)
{
    gcMap* map = MakeMap();
    // A template loaded into group 0 alone: the delete's second phase removes it from the map.
    auto* tmpl = new (&m_mapPool) gcEntityTemplate(map);
    ASSERT_TRUE(map->FindGroup(gcEntityTemplate::Type())->AddObject(tmpl, kTemplate, false, false));
    tmpl->AddFlags(gcMap::kObjectGroupBit);
    auto present = [map] { return map->FindObject(gcEntityTemplate::Type(), kTemplate, false) != nullptr; };

    map->DeleteDynamicLoadedObjects(0, cHandleT<gcEntity>());
    tHoldPoint hold;
    const bool arrived = StartHeldRegionJob(hold);
    // The first phase destroys dynamic entities only; the second waits for the thread, which finds the map's
    // objects through its parent as it reads.
    map->HandleObjectLoading();
    const unsigned int first = map->GetStateFlags();
    map->HandleObjectLoading();
    const unsigned int waiting = map->GetStateFlags();
    const bool keptWhileReading = present();
    hold.Release();
    gcBackgroundLoader::Get().WaitForFinish();
    ASSERT_TRUE(arrived);
    EXPECT_NE(first & gcMap::kObjectDeleteSecondPhase, 0u);
    EXPECT_NE(waiting & gcMap::kObjectDeleteSecondPhase, 0u);
    EXPECT_TRUE(keptWhileReading);

    map->HandleObjectLoading();
    EXPECT_EQ(map->GetStateFlags() & gcMap::kObjectDeleteSecondPhase, 0u);
    EXPECT_FALSE(present());
}
