// The map's queue of streamed cinematics: requests, cancels, loads on the background loader, the
// hand-over, chains and successors, the play of plain cinematics and the save-capture fields.

#include "core/files/cInStream.h"
#include "core/files/cFileSystem.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/media/eMovie.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/movie/THPControl.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIControl.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameSettings.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcVariable.h"
#include "net/gcMsgCinematicEnded.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgPlayCinematic.h"
#include "net/gcMsgPlayMovie.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "platform/flash/NANDControl.h"
#include "platform/movie/THPControl.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/NetTestSupport.h"
#include "tools/testsupport/TempFolder.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/LoaderHoldPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using gctest::WithLongEvent;

// Sets the run's result; records what the event was given.
class tResult : public gcAction
{
public:
    tResult(cBase* owner, float result) : gcAction(owner), m_fResult(result) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        gcEventStackData* data = gcEvent::GetCurStackData();
        const gcEventParams* params = gcEvent::GetCurParams();
        s_args.push_back(data->fArg[0]);
        s_initiators.push_back(params->pObject[0]);
        data->fResult = m_fResult;
        return 1.0f;
    }
    float m_fResult;
    static std::vector<float> s_args;
    static std::vector<cBase*> s_initiators;
};
std::vector<float> tResult::s_args;
std::vector<cBase*> tResult::s_initiators;

// Runs a hook: the statements of a script that queues or plays something.
class tHook : public gcAction
{
public:
    tHook(cBase* owner, std::function<void()> hook) : gcAction(owner), m_hook(std::move(hook)) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        m_hook();
        return 1.0f;
    }
    std::function<void()> m_hook;
};

constexpr unsigned int kQueueBits = 0x8 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x200000;

// What the game socket sent.
struct tSent
{
    int method;
    unsigned int mask;
    nwConnectionHandle except;
    gcMsgPlayCinematic msg;
};

class StreamedCinematicQueueTest : public ::testing::Test
{
protected:
    static constexpr cGUID kA{0xA, 1};
    static constexpr cGUID kB{0xB, 2};
    static constexpr cGUID kC{0xC, 3};
    static constexpr cGUID kD{0xD, 4};

    void SetUp() override
    {
        gcBackgroundLoader::SetSynchronous(true);
        gcBackgroundLoader::Get().PreLoad();
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        gcNetGame::s_nFlags = 0;
        gcEvent::s_nEnableEvents = 1;
        tResult::s_args.clear();
        tResult::s_initiators.clear();
        s_builds.clear();
        s_fail.clear();
        s_stoppable.clear();
        s_self = this;

        gcGame::s_pGame = &m_game;
        m_game.m_pDynamicInstancesPool = &m_instancePool;
        m_game.m_pSettings = &m_settings;
        m_map = new (&m_mapPool) gcMap(nullptr);
        m_map->SetWorld(&m_world);
        m_entries = m_map->AddStreamedCinematicGroup();
        gcRegionBase::s_pStreamedCinematicBuilder = &Build;

        // The initiator: an entity in a group, so that entries name it by handle.
        m_initiatorGroup = new (&m_mapPool) gcEntityGroup(nullptr);
        m_initiator = new (&m_mapPool) gcEntity(m_initiatorGroup);
        m_initiatorGroup->AddObject(m_initiator, cGUID(0x1717, 1), false, false);
        // Loaded, so that save captures name it by key.
        m_initiator->AddFlags(cObject::kFlagLoaded);
    }

    void TearDown() override
    {
        gcBackgroundLoader::Get().WaitForFinish();
        gcGame::ResetLoadingCinematicPools();
        while (gcCinematicInstance::s_pFirstActive != nullptr) {
            gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive;
            instance->m_chainedCinematic = cHandle();
            instance->Stop(false);
        }
        gcBackgroundLoader::Get().PreLoad();
        // Every streamed cinematic the queue made or dropped went back to its pool.
        EXPECT_EQ(m_slotPools[0].GetAllocator()->GetUsedSize(), 0u);
        EXPECT_EQ(m_slotPools[1].GetAllocator()->GetUsedSize(), 0u);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u);
        delete m_initiatorGroup;
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            m_map->DeleteRegion(slot);
        }
        delete m_map;
        gcRegionBase::s_pStreamedCinematicBuilder = nullptr;
        gcGame::s_pGame = nullptr;
        snowtools::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        gcEvent::s_nEnableEvents = 1;
        gcBackgroundLoader::SetSynchronous(true);
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        s_self = nullptr;
    }

    // Builds a streamed cinematic in the pool of the slot it lands in: its cinematic (stoppable as
    // s_stoppable says) and one entity.
    static gcStreamedCinematic* Build(gcRegionBase* region, const cGUID& guid)
    {
        s_builds.push_back({guid, std::this_thread::get_id()});
        if (s_fail.count(guid.m_high) != 0) {
            return nullptr;
        }
        const gcStreamedCinematicConfig* entry = region->FindStreamedCinematic(cGUIDT<gcStreamedCinematic>(guid));
        cMemPool* pool = &s_self->m_slotPools[1 - gcStreamedCinematic::s_nStreamedCinematic];
        // A region's packages are its own, as the loader makes them: its unloading deletes them.
        cBase* owner = region != s_self->m_map ? region : nullptr;
        auto* streamed = new (pool) gcStreamedCinematic(owner, entry != nullptr && entry->m_bChain != 0);
        streamed->SetGUID(guid);
        gcCinematic* cinematic = WithLongEvent(streamed->GetCinematic());
        cinematic->SetStoppable(s_stoppable[guid.m_high]);
        cGroup* group = streamed->FindGroup(gcEntity::Type());
        auto* entity = new (pool) gcEntity(group);
        group->AddObject(entity, cGUID(guid.m_high, 0x100), false, false);
        // Half built: the package is in its slot, with its GUID and an entity, and waits there when a hold
        // point is armed.
        gctest::HoldOnce();
        return streamed;
    }

    gcStreamedCinematicConfig* Entry(const cGUID& guid, bool fullScreen, bool preload = false, bool stoppable = false)
    {
        s_stoppable[guid.m_high] = stoppable;
        return m_entries->AddEntry(guid, fullScreen, preload, cHandle(m_initiator));
    }

    void Queue(const cGUID& guid) { m_map->GetStreamedCinematics().Queue(cGUIDT<gcStreamedCinematic>(guid)); }
    // A region of guid in slot, in a pool of its own, holding no entries yet.
    gcRegion* PlaceRegion(int slot, const cGUID& guid)
    {
        auto* region = new (&m_regionPools[slot]) gcRegion(nullptr);
        region->SetGUID(guid);
        m_map->SetRegion(slot, region);
        return region;
    }
    // Unloads slot's region as a region load that frees the slot does: its pool is reset, then it goes.
    void UnloadRegion(int slot)
    {
        gcRegion* region = m_map->GetRegionInSlot(slot);
        ASSERT_NE(region, nullptr);
        m_map->OnMemPoolReset(&m_regionPools[slot], region->GetVisitMask());
        m_map->DeleteRegion(slot);
    }
    void Advance(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            m_map->GetStreamedCinematics().Update();
        }
    }
    unsigned int Flags() const { return m_map->GetStateFlags(); }
    static gcStreamedCinematic* Current()
    {
        return gcStreamedCinematic::s_pStreamedCinematics[gcStreamedCinematic::s_nStreamedCinematic];
    }
    static gcStreamedCinematic* Other()
    {
        return gcStreamedCinematic::s_pStreamedCinematics[1 - gcStreamedCinematic::s_nStreamedCinematic];
    }
    static bool IsCurrent(const cGUID& guid) { return Current() != nullptr && Current()->GetGUID() == guid; }
    // How often the end of a full-screen sequence was told to the entities since the record was cleared.
    static int FullScreenEndsTold()
    {
        const std::vector<std::string> calls = platform::GetCallRecord();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "gcEntity::OnFullscreenCinematicEnded"));
    }
    // Advances until guid plays in the current slot; false when it does not within a bound.
    bool AdvanceUntilPlaying(const cGUID& guid)
    {
        for (int i = 0; i < 100 && !IsCurrent(guid); ++i) {
            Advance();
        }
        return IsCurrent(guid) && Current()->GetInstance() != nullptr;
    }
    static void SetEvent(gcEvent& event, float result) { event.GetStatements().Append(new tResult(nullptr, result)); }

    static void Record(const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
                       nwConnectionHandle except, void* context)
    {
        ASSERT_EQ(msg.GetTypeId(), gcMsgPlayCinematic::kTypeId);
        static_cast<std::vector<tSent>*>(context)->push_back(
            {method, mask, except, static_cast<const gcMsgPlayCinematic&>(msg)});
    }

    struct tBuild
    {
        cGUID guid;
        std::thread::id thread;
    };
    static inline std::vector<tBuild> s_builds;
    static inline std::map<unsigned int, bool> s_fail;
    static inline std::map<unsigned int, bool> s_stoppable;
    static inline StreamedCinematicQueueTest* s_self = nullptr;

    cDynamicMemPool m_mapPool{"Map", 0x40000, 0};
    cDynamicMemPool m_slotPools[2] = {{"Cinematic 0", 0x40000, 0}, {"Cinematic 1", 0x40000, 0}};
    cDynamicMemPool m_instancePool{"Dynamic Instances", 0x10000, 0};
    cDynamicMemPool m_regionPools[2] = {{"Test Region 1", 0x20000, 0}, {"Test Region 2", 0x20000, 0}};
    gcGameSettings m_settings;
    gcGame m_game;
    eWorld m_world;
    gcMap* m_map = nullptr;
    gcStreamedCinematicConfigGroup* m_entries = nullptr;
    gcEntityGroup* m_initiatorGroup = nullptr;
    gcEntity* m_initiator = nullptr;
};

TEST_F(StreamedCinematicQueueTest, QueueingTheNextPendingOrCurrentOneChangesNothing)
{
    // A plays (preloadable, not yet stoppable); B chains behind it as the pending entry; D waits as
    // the next one.
    Entry(kA, false, true);
    Entry(kB, false, true);
    Entry(kD, false);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    Queue(kB);
    ASSERT_EQ(m_map->GetNextStreamedCinematic(), kB);
    Advance();
    ASSERT_NE(m_map->GetPendingStreamedCinematic(), nullptr);
    ASSERT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);
    Queue(kD);
    ASSERT_EQ(m_map->GetNextStreamedCinematic(), kD);

    // Now a cancel would cut A short: none of the three requests may get that far.
    Current()->GetCinematic()->SetStoppable(true);
    gcCinematicInstance* playing = Current()->GetInstance();
    const unsigned int flags = Flags();
    for (const cGUID& guid : {kA, kB, kD}) {
        Queue(guid);
        EXPECT_TRUE(IsCurrent(kA));
        EXPECT_EQ(Current()->GetInstance(), playing);
        EXPECT_FALSE(Current()->GetNeedsDelete());
        EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);
        EXPECT_EQ(m_map->GetNextStreamedCinematic(), kD);
        EXPECT_EQ(Flags(), flags);
    }
}

TEST_F(StreamedCinematicQueueTest, CanPlayEventDecidesAndANewStartSetsItsBits)
{
    Entry(kA, false);
    Entry(kB, true);
    struct Case
    {
        const char* what;
        bool statements;
        float result;
        bool eventsEnabled;
        cGUID guid;
        bool queued;
        unsigned int bits;
    };
    const Case cases[] = {
        {"no statements allow", false, 0.0f, true, kA, true, 0x400 | 0x200 | 0x1000},
        {"a result of 0.0 refuses", true, 0.0f, true, kA, false, 0},
        {"a non-zero result allows", true, 2.0f, true, kA, true, 0x400 | 0x200 | 0x1000},
        {"full-screen adds 0x4000", true, 1.0f, true, kB, true, 0x400 | 0x200 | 0x1000 | 0x4000},
        {"events disabled refuse", true, 1.0f, false, kA, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_game.m_onStreamedCinematicCanPlay.GetStatements().DeleteExpressions();
        m_game.m_onStreamedCinematicPlayed.GetStatements().DeleteExpressions();
        m_map->SetStateFlags(gcMap::kInitialState);
        m_map->OnMemPoolReset(&m_mapPool, 0);
        tResult::s_args.clear();
        tResult::s_initiators.clear();
        if (c.statements) {
            SetEvent(m_game.m_onStreamedCinematicCanPlay, c.result);
        }
        SetEvent(m_game.m_onStreamedCinematicPlayed, 0.0f);
        gcEvent::s_nEnableEvents = c.eventsEnabled ? 1 : 0;
        Queue(c.guid);
        gcEvent::s_nEnableEvents = 1;

        EXPECT_EQ(m_map->GetPendingStreamedCinematic() != nullptr, c.queued);
        EXPECT_EQ(Flags() & kQueueBits, c.bits);
        // The can-play run (when it ran) and the played run see the initiator and the mode.
        const size_t runs = (c.statements && c.eventsEnabled ? 1u : 0u) + (c.queued ? 1u : 0u);
        ASSERT_EQ(tResult::s_args.size(), runs);
        for (size_t i = 0; i < runs; ++i) {
            EXPECT_EQ(tResult::s_args[i], c.guid == kB ? 1.0f : 0.0f);
            EXPECT_EQ(tResult::s_initiators[i], m_initiator);
        }
    }
}

TEST_F(StreamedCinematicQueueTest, ARequestWhileOneIsInProgressBecomesTheNextOne)
{
    Entry(kA, false);
    Entry(kB, true);
    Entry(kC, false);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));

    Queue(kB);
    EXPECT_TRUE(IsCurrent(kA));
    EXPECT_EQ(m_map->GetNextStreamedCinematic(), kB);
    EXPECT_EQ(Flags() & 0x200000, 0x200000u);

    // Nothing stoppable to cancel: the full-screen successor stays and the request is dropped.
    Queue(kC);
    EXPECT_EQ(m_map->GetNextStreamedCinematic(), kB);
    EXPECT_EQ(Flags() & 0x200000, 0x200000u);

    // Once A may be cut short, the cancel clears the successor with it and the request goes on as
    // a new start.
    Current()->GetCinematic()->SetStoppable(true);
    Queue(kC);
    EXPECT_TRUE(Current()->GetNeedsDelete());
    EXPECT_TRUE(m_map->GetNextStreamedCinematic().IsNull());
    EXPECT_EQ(Flags() & 0x200000, 0u);
    ASSERT_NE(m_map->GetPendingStreamedCinematic(), nullptr);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kC);
    EXPECT_TRUE(AdvanceUntilPlaying(kC));
}

TEST_F(StreamedCinematicQueueTest, LoadStartsOneAdvanceAfterAZeroCounterAndIsHandedOverAfterThirty)
{
    std::vector<tSent> sent;
    snowtools::OpenGameSocket(&Record, &sent);
    Entry(kB, true);
    Queue(kB);

    Advance();
    EXPECT_TRUE(s_builds.empty());
    EXPECT_EQ(gcBackgroundLoader::Get().m_nFrameCounter, 1);
    EXPECT_EQ(Flags() & 0x8, 0x8u);
    EXPECT_EQ(Flags() & 0x2000, 0u);

    Advance();
    ASSERT_EQ(s_builds.size(), 1u);
    EXPECT_EQ(s_builds[0].guid, kB);
    EXPECT_EQ(Flags() & 0x2000, 0x2000u);
    ASSERT_EQ(sent.size(), 2u);
    for (const tSent& s : sent) {
        EXPECT_EQ(s.method, nwConnection::kReliable);
        EXPECT_EQ(s.mask, 1u);
        EXPECT_EQ(s.except, 0u);
    }
    EXPECT_EQ(sent[0].msg.m_nPhase, 0);
    EXPECT_TRUE(sent[0].msg.m_streamedCinematic.IsNull());
    EXPECT_TRUE(sent[0].msg.m_initiator.IsNull());
    EXPECT_FALSE(sent[0].msg.m_bStreamed);
    EXPECT_EQ(sent[1].msg.m_nPhase, 1);
    EXPECT_EQ(sent[1].msg.m_streamedCinematic, kB);
    EXPECT_EQ(sent[1].msg.m_initiator, cHandle(m_initiator));
    EXPECT_TRUE(sent[1].msg.m_bFullScreen);
    EXPECT_TRUE(sent[1].msg.m_bStreamed);
    EXPECT_TRUE(sent[1].msg.m_cinematic.IsNull());
    EXPECT_EQ(sent[1].msg.m_fParam, 0.0f);

    // The result is there at once (synchronous loader) but waits for the counter to reach 30.
    ASSERT_NE(Other(), nullptr);
    Advance(30);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Flags() & 0x200, 0x200u);
    Advance();
    EXPECT_TRUE(IsCurrent(kB));
    EXPECT_EQ(Flags() & (0x8 | 0x200 | 0x400), 0u);
    EXPECT_EQ(Flags() & (0x1000 | 0x2000 | 0x4000 | 0x8000), 0x1000u | 0x2000u | 0x4000u | 0x8000u);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
    ASSERT_NE(Current()->GetInstance(), nullptr);
    EXPECT_EQ(Current()->GetInstance()->GetParam(), 1.0f);
    EXPECT_EQ(Current()->GetInstance()->GetInitiator(), cHandle(m_initiator));
    // Its entities joined the map's world.
    gcEntity* entity = static_cast<gcEntity*>(Current()->FindGroup(gcEntity::Type())->GetFirstObject());
    EXPECT_EQ(entity->GetWorld(), &m_world);
}

TEST_F(StreamedCinematicQueueTest, PeersHearOfALoadUnlessNetworkPlayRunsWithoutTheAnnounceBit)
{
    struct Case
    {
        unsigned int netFlags;
        bool socket;
        size_t sends;
    };
    const Case cases[] = {{0, true, 2}, {0x1, true, 0}, {0x1 | 0x2, true, 0}, {0x1 | 0x4, true, 2}, {0, false, 0}};
    Entry(kA, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netFlags);
        std::vector<tSent> sent;
        if (c.socket) {
            snowtools::OpenGameSocket(&Record, &sent);
        } else {
            snowtools::CloseGameSocket();
        }
        gcNetGame::s_nFlags = c.netFlags;
        Queue(kA);
        Advance(2);
        ASSERT_EQ(s_builds.size(), 1u);
        EXPECT_EQ(sent.size(), c.sends);
        // Back to idle for the next case.
        gcGame::ResetLoadingCinematicPools();
        gcBackgroundLoader::Get().PreLoad();
        m_map->OnMemPoolReset(&m_mapPool, 0);
        m_map->SetStateFlags(gcMap::kInitialState);
        s_builds.clear();
    }
}

TEST_F(StreamedCinematicQueueTest, RegionWaitHandsTheResultOverAtOnce)
{
    Entry(kA, false);
    Queue(kA);
    Advance(2);
    ASSERT_NE(Other(), nullptr);
    gcBackgroundLoader::Get().SetRegionWait(true);
    Advance();
    EXPECT_TRUE(IsCurrent(kA));
}

TEST_F(StreamedCinematicQueueTest, LoadsWaitForRegionAndObjectLoads)
{
    Entry(kA, false);
    Queue(kA);
    for (unsigned int bit : {0x4u, 0x20000u, 0x80000u, 0x100000u}) {
        m_map->SetStateFlags(Flags() | bit);
        Advance(3);
        EXPECT_TRUE(s_builds.empty()) << bit;
        m_map->SetStateFlags(Flags() & ~bit);
    }
    Advance(2);
    EXPECT_EQ(s_builds.size(), 1u);
}

TEST_F(StreamedCinematicQueueTest, ALoadedSuccessorWaitsAndStartsInTheAdvanceThatDeletesItsPredecessor)
{
    Entry(kA, true, true);
    Entry(kB, true, true);
    SetEvent(m_game.m_onStreamedCinematicChained, 1.0f);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    gcStreamedCinematic* a = Current();
    gcEntity* aEntity = static_cast<gcEntity*>(a->FindGroup(gcEntity::Type())->GetFirstObject());

    Queue(kB);
    Advance(60);
    // B is loaded behind A and does not start while A plays.
    EXPECT_TRUE(IsCurrent(kA));
    ASSERT_NE(Other(), nullptr);
    EXPECT_EQ(Other()->GetGUID(), kB);
    EXPECT_EQ(Other()->GetInstance(), nullptr);
    EXPECT_EQ(Flags() & 0x200, 0u);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);

    // A's end: a chained successor follows, so the in-progress bits stay.
    a->GetInstance()->Stop(true);
    EXPECT_TRUE(a->GetNeedsDelete());
    EXPECT_FALSE(aEntity->IsActive());
    EXPECT_EQ(Flags() & 0x1000, 0x1000u);
    Advance();
    EXPECT_TRUE(IsCurrent(kB));
    EXPECT_NE(Current()->GetInstance(), nullptr);
    EXPECT_EQ(Other(), nullptr);
    // Its start continued the chain.
    EXPECT_EQ(tResult::s_args.size(), 1u);
}

TEST_F(StreamedCinematicQueueTest, ASuccessorOfAnotherModeIsNotChained)
{
    Entry(kA, true, true);
    Entry(kB, false, true);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    Queue(kB);
    Advance(5);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
    EXPECT_EQ(m_map->GetNextStreamedCinematic(), kB);
    EXPECT_EQ(s_builds.size(), 1u);
}

TEST_F(StreamedCinematicQueueTest, AStoppableResultIsDroppedForANextOneThatCameDuringItsLoad)
{
    Entry(kA, false, false, true);
    Entry(kB, false);
    Queue(kA);
    Advance(2);
    ASSERT_NE(Other(), nullptr);
    Queue(kB);
    EXPECT_EQ(m_map->GetNextStreamedCinematic(), kB);
    Advance(31);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Other(), nullptr);
    ASSERT_NE(m_map->GetPendingStreamedCinematic(), nullptr);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);
    EXPECT_TRUE(m_map->GetNextStreamedCinematic().IsNull());
    EXPECT_TRUE(AdvanceUntilPlaying(kB));
}

TEST_F(StreamedCinematicQueueTest, ChainedTestTellsAFreshStartFromAContinuation)
{
    Entry(kA, true);
    Queue(kA);
    EXPECT_FALSE(m_map->GetStreamedCinematics().IsChained()) << "a queued start of the same mode is fresh";
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    // The run asked at its start: a chained answer would have marked it a continuation.
    EXPECT_FALSE(Current()->GetInstance()->m_bChainedStart);
    // Nothing follows: not chained.
    EXPECT_FALSE(m_map->GetStreamedCinematics().IsChained());
}

TEST_F(StreamedCinematicQueueTest, AFreshFullScreenStartShowsTheFullScreenBitAndItsEndClearsTheBits)
{
    Entry(kA, true, false, true);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    EXPECT_EQ(Flags() & 0x8000, 0x8000u);
    Current()->GetInstance()->Stop(true);
    EXPECT_EQ(Flags() & (0x1000 | 0x2000 | 0x8000), 0u);
    Advance();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Other(), nullptr);
}

TEST_F(StreamedCinematicQueueTest, PlayCinematicChainsBehindARunningInstanceOfTheSameInitiator)
{
    gcCinematicGroup* group = new (&m_mapPool) gcCinematicGroup(m_map);
    auto* first = WithLongEvent(new (&m_mapPool) gcCinematic(group));
    auto* second = WithLongEvent(new (&m_mapPool) gcCinematic(group));
    group->AddObject(first, cGUID(0x5, 1), false, false);
    group->AddObject(second, cGUID(0x5, 2), false, false);
    const cHandle initiator(m_initiator);

    gcCinematicInstance* running = m_map->PlayCinematic(first, initiator, 0.25f, true);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->GetCinematic(), first);

    // Without the fresh flag the running one takes the new cinematic as its next.
    EXPECT_EQ(m_map->PlayCinematic(second, initiator, 0.5f, false), running);
    EXPECT_EQ(running->m_chainedCinematic, cHandle(second));
    EXPECT_EQ(running->m_chainedInitiator, initiator);
    EXPECT_EQ(running->m_fChainedParam, 0.5f);
    running->Stop(true);
    EXPECT_EQ(running->GetCinematic(), second);
    EXPECT_EQ(running->GetParam(), 0.5f);
    EXPECT_TRUE(running->IsActive());

    // Another initiator, or the fresh flag, gives a new instance.
    gcCinematicInstance* other = m_map->PlayCinematic(first, cHandle(), 0.0f, false);
    EXPECT_NE(other, running);
    gcCinematicInstance* fresh = m_map->PlayCinematic(first, initiator, 0.0f, true);
    EXPECT_NE(fresh, running);

    // A streamed cinematic's instance of the same initiator is never chained behind.
    running->Stop(false);
    fresh->Stop(false);
    other->Stop(false);
    Entry(kA, false);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    gcCinematicInstance* streamed = Current()->GetInstance();
    gcCinematicInstance* plain = m_map->PlayCinematic(first, initiator, 0.0f, false);
    EXPECT_NE(plain, streamed);
    EXPECT_TRUE(streamed->m_chainedCinematic.IsNull());
    plain->Stop(false);
    delete group;
}

TEST_F(StreamedCinematicQueueTest, CancelDeletesAStoppableOneThatNoInstancePlays)
{
    Entry(kA, false, false, true);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    gcEntity* entity = static_cast<gcEntity*>(Current()->FindGroup(gcEntity::Type())->GetFirstObject());
    Current()->GetInstance()->m_chainedCinematic = cHandle();
    // Detach the instance as a restore in progress would leave it: no instance plays it.
    gcCinematicInstance* instance = Current()->GetInstance();
    Current()->SetInstance(nullptr);
    instance->Stop(false);
    ASSERT_NE(Current(), nullptr);
    EXPECT_NE(entity->GetWorld(), nullptr);
    m_map->GetStreamedCinematics().Cancel();
    EXPECT_EQ(Current(), nullptr);
}

// A statement of the package's own (an entity of it) cancels it while no run plays it: it is not deleted under the
// statement, but at the next advance.
TEST_F(StreamedCinematicQueueTest, ACancelFromThePackagesOwnStatementsDeletesItAtTheNextAdvance)
{
    Entry(kA, false, false, true);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    gcStreamedCinematic* a = Current();
    gcCinematicInstance* instance = a->GetInstance();
    a->SetInstance(nullptr);
    instance->Stop(false);
    cMemPool* pool = cMemPool::GetPoolFromPtr(a);
    gcEvent* own = new (pool) gcEvent(nullptr, "Own");
    bool keptInScript = false;
    own->GetStatements().Append(new (pool) tHook(own, [&] {
        m_map->GetStreamedCinematics().Cancel();
        keptInScript = Current() == a;
    }));
    gcEventParams params;
    gcEventStackData data;
    own->Run(params, data);
    EXPECT_TRUE(keptInScript);
    delete own;
    Advance();
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(StreamedCinematicQueueTest, AnEndedCinematicWhoseSuccessorNeverLoadsDoesNotStallTheFrame)
{
    Entry(kA, false, true);
    Entry(kB, false, true);
    s_fail[kB.m_high] = true;
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    Queue(kB);
    Advance(3);
    ASSERT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);
    Current()->GetInstance()->Stop(true);
    // Would loop for ever starting the failing load again.
    Advance();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_GE(s_builds.size(), 2u);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);
    // Later advances keep trying for as long as the entry stays pending.
    const size_t builds = s_builds.size();
    Advance(4);
    EXPECT_GT(s_builds.size(), builds);
}

TEST_F(StreamedCinematicQueueTest, AResultWhosePendingEntryAPoolResetDroppedIsDeleted)
{
    Entry(kA, false);
    Queue(kA);
    Advance(2);
    ASSERT_NE(Other(), nullptr);
    m_map->OnMemPoolReset(&m_mapPool, 0);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
    EXPECT_EQ(Flags() & (0x200 | 0x400 | 0x1000), 0u);
    Advance();
    EXPECT_EQ(Other(), nullptr);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Flags() & 0x8, 0u);
    EXPECT_EQ(gcBackgroundLoader::Get().GetStreamedCinematicResult(), nullptr);
}

// Writes both capture parts, resets the queue, reads them back.
class StreamedCinematicCaptureTest : public StreamedCinematicQueueTest
{
protected:
    int Write()
    {
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(&out);
        EXPECT_TRUE(m_map->GetStreamedCinematics().MemCardReplicateLoad(visitor));
        EXPECT_TRUE(m_map->GetStreamedCinematics().MemCardReplicate(visitor));
        EXPECT_FALSE(out.HasOverflowed());
        return out.GetByteSize();
    }
    bool Read(int size)
    {
        cInStream in(m_buffer, size);
        gcReplicationVisitor visitor(&in);
        m_settings.m_nStateFlags |= gcGameSettings::kRestoring;
        const bool load = m_map->GetStreamedCinematics().MemCardReplicateLoad(visitor);
        const bool state = m_map->GetStreamedCinematics().MemCardReplicate(visitor);
        m_settings.m_nStateFlags &= ~gcGameSettings::kRestoring;
        return load && state;
    }
    unsigned char m_buffer[256] = {};
};

TEST_F(StreamedCinematicCaptureTest, ACaptureTakenWhileOnePlaysRestoresIntoTheSameSlotIndexAndBits)
{
    Entry(kA, true, true);
    Entry(kB, true, true);
    Entry(kC, false);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    Queue(kB);
    Advance();
    Queue(kC);
    const int slot = Current()->GetSlot();
    const int index = gcStreamedCinematic::s_nStreamedCinematic;
    const unsigned int flags = Flags() & kQueueBits & ~0x8u;
    const int size = Write();

    // Another map in between, with the same entries and a queue that still holds the loader.
    gcGame::ResetLoadingCinematicPools();
    delete m_map;
    m_map = new (&m_mapPool) gcMap(nullptr);
    m_entries = m_map->AddStreamedCinematicGroup();
    Entry(kA, true, true);
    Entry(kB, true, true);
    Entry(kC, false);
    gcStreamedCinematic::s_nStreamedCinematic = 1 - index;
    m_map->SetStateFlags(gcMap::kInitialState | 0x8);
    s_builds.clear();

    ASSERT_TRUE(Read(size));
    EXPECT_EQ(s_builds.size(), 1u);
    ASSERT_NE(gcStreamedCinematic::s_pStreamedCinematics[slot], nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[slot]->GetGUID(), kA);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1 - slot], nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_nStreamedCinematic, index);
    EXPECT_EQ(Flags() & kQueueBits, flags);
    EXPECT_EQ(Flags() & 0x8, 0u);
    ASSERT_NE(m_map->GetPendingStreamedCinematic(), nullptr);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);
    EXPECT_EQ(m_map->GetNextStreamedCinematic(), kC);
    // Its own record brought its playing instance back.
    ASSERT_NE(Current()->GetInstance(), nullptr);
    EXPECT_EQ(Current()->GetInstance()->GetInitiator(), cHandle(m_initiator));
    EXPECT_EQ(Current()->GetInstance()->GetParam(), 1.0f);
}

TEST_F(StreamedCinematicCaptureTest, AStateItCannotTakeIsPassedOverWholeAndLeavesTheQueueIdle)
{
    // The map's variables block follows the state, as the map's capture writes it.
    auto* variable = static_cast<gcVariable*>(m_map->CreateObject(gcVariable::Type(), cGUID(7, 1), false, 0, false));
    ASSERT_NE(variable, nullptr);
    int stateEnd = 0;
    auto stateStream = [&](unsigned int slot0Present, int index, bool truncate) {
        cOutStream out(m_buffer, sizeof(m_buffer));
        out.Write(slot0Present, 1, false);
        out.Write(0u, 1, false);
        out.Write(index, 32, true);
        for (int i = 0; i < 8; ++i) {
            out.Write(1u, 1, false);
        }
        cGUID(0xB, 2).Write(out);
        cGUID(0xC, 3).Write(out);
        stateEnd = out.GetPosition();
        variable->fValue = 300.25f;
        gcReplicationVisitor writer(&out);
        m_map->Replicate(&writer);
        EXPECT_FALSE(out.HasOverflowed());
        return truncate ? 1 : out.GetByteSize();
    };
    Entry(kB, false);
    struct Case
    {
        const char* what;
        unsigned int present;
        int index;
        bool truncate;
        bool ok;
        bool inStep; // what follows the state is read from its own place
    };
    const Case cases[] = {
        {"whole", 0, 1, false, true, true},      {"index 2", 0, 2, false, false, true},
        {"index -1", 0, -1, false, false, true}, {"a record for an empty slot", 1, 0, false, false, false},
        {"cut short", 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int size = stateStream(c.present, c.index, c.truncate);
        m_map->SetStateFlags(gcMap::kInitialState | 0x8);
        cInStream in(m_buffer, size);
        gcReplicationVisitor visitor(&in);
        EXPECT_EQ(m_map->GetStreamedCinematics().MemCardReplicate(visitor), c.ok);
        if (c.ok) {
            EXPECT_EQ(gcStreamedCinematic::s_nStreamedCinematic, c.index);
            EXPECT_EQ(Flags() & kQueueBits, kQueueBits & ~0x8u);
            EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kB);
        } else {
            EXPECT_EQ(Flags() & kQueueBits, 0u);
            EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
            EXPECT_TRUE(m_map->GetNextStreamedCinematic().IsNull());
            EXPECT_TRUE(gcStreamedCinematic::s_nStreamedCinematic == 0 ||
                        gcStreamedCinematic::s_nStreamedCinematic == 1);
        }
        if (c.truncate) {
            continue;
        }
        variable->fValue = 0.0f;
        m_map->Replicate(&visitor);
        if (c.inStep) {
            EXPECT_FALSE(visitor.IsLost());
            EXPECT_EQ(variable->fValue, 300.25f);
            EXPECT_FALSE(in.IsOverrun());
        } else {
            // A record for an empty slot has its package's length: nothing after it can be found, and
            // nothing after it is taken.
            EXPECT_TRUE(visitor.IsLost());
            EXPECT_EQ(variable->fValue, 0.0f);
            EXPECT_LT(in.GetPosition(), stateEnd);
        }
    }
    gcReplicationVisitor none(static_cast<cInStream*>(nullptr));
    EXPECT_FALSE(m_map->GetStreamedCinematics().MemCardReplicate(none, 2));
    EXPECT_FALSE(m_map->GetStreamedCinematics().MemCardReplicateLoad(none, -1));
}

TEST_F(StreamedCinematicCaptureTest, ALoadForAnEntryThatIsNotLoadedReplacesWhatTheOtherSlotStillHolds)
{
    // A capture whose load part brought B into slot 1 while its state names A as pending, not loaded.
    Entry(kA, false);
    Entry(kB, false);
    cOutStream out(m_buffer, sizeof(m_buffer));
    cGUID().Write(out);
    kB.Write(out);
    out.Write(0u, 1, false);
    out.Write(0u, 1, false);
    out.Write(0, 32, true);
    const bool bits[7] = {true, false, false, false, false, true, true};
    for (bool bit : bits) {
        out.Write(bit ? 1u : 0u, 1, false);
    }
    out.Write(1u, 1, false);
    kA.Write(out);
    cGUID().Write(out);
    ASSERT_TRUE(Read(out.GetByteSize()));
    ASSERT_NE(Other(), nullptr);
    EXPECT_EQ(Other()->GetGUID(), kB);

    EXPECT_TRUE(AdvanceUntilPlaying(kA));
    EXPECT_EQ(Other(), nullptr);
}

TEST_F(StreamedCinematicQueueTest, AStreamedCinematicGoesFromRequestToDeletionWithTheLoaderOnItsOwnThread)
{
    gcBackgroundLoader::SetSynchronous(false);
    Entry(kA, false, false, true);
    Queue(kA);
    // The loader thread may be starved on a busy machine: wait on its progress, with a long bound only
    // against a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!IsCurrent(kA) && std::chrono::steady_clock::now() < giveUp) {
        Advance();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(IsCurrent(kA));
    ASSERT_EQ(s_builds.size(), 1u);
    EXPECT_NE(s_builds[0].thread, std::this_thread::get_id());
    ASSERT_NE(Current()->GetInstance(), nullptr);
    Current()->GetInstance()->Stop(true);
    Advance();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Other(), nullptr);
    EXPECT_EQ(Flags() & kQueueBits, 0u);
}

// A cancel while the thread builds the pending one leaves the other slot, where the thread registers it, unread:
// the load goes on and the package plays.
TEST_F(StreamedCinematicQueueTest, ACancelWhileTheThreadBuildsLeavesTheSlotItBuildsIn)
{
    Entry(kA, false, false, true);
    gcBackgroundLoader::SetSynchronous(false);
    Queue(kA);
    for (int i = 0; i < 10 && (Flags() & gcStreamedCinematicQueue::kLoadStarted) == 0; ++i) {
        Advance();
    }
    ASSERT_NE(Flags() & gcStreamedCinematicQueue::kLoadStarted, 0u);
    m_map->GetStreamedCinematics().Cancel();
    gcBackgroundLoader::Get().WaitForThread();
    EXPECT_TRUE(AdvanceUntilPlaying(kA));
    ASSERT_EQ(s_builds.size(), 1u);
    EXPECT_NE(s_builds[0].thread, std::this_thread::get_id());
}

} // namespace

namespace {

TEST_F(StreamedCinematicCaptureTest, ACaptureWrittenWhileTheLoaderBuildsWritesThePendingEntryNotTheSlot)
{
    gcBackgroundLoader::SetSynchronous(false);
    Entry(kA, false, false, true);
    gctest::tHoldPoint hold;
    hold.Arm();
    Queue(kA);
    for (int i = 0; i < 1000000 && !hold.IsReached(); ++i) {
        Advance();
        std::this_thread::yield();
    }
    const bool held = hold.IsReached();
    const unsigned int flags = Flags();
    const int size = held ? Write() : 0;
    hold.Release();
    ASSERT_TRUE(held);
    EXPECT_NE(flags & 0x8, 0u);

    // Neither slot: the one being built counts as empty; the pending entry needs its load.
    cInStream in(m_buffer, size);
    cGUID slots[2];
    slots[0].Read(in);
    slots[1].Read(in);
    EXPECT_TRUE(slots[0].IsNull());
    EXPECT_TRUE(slots[1].IsNull());
    unsigned int present[2] = {1, 1};
    in.Read(present[0], 1, false);
    in.Read(present[1], 1, false);
    EXPECT_EQ(present[0], 0u);
    EXPECT_EQ(present[1], 0u);
    int index = -1;
    in.Read(index, 32, true);
    EXPECT_EQ(index, gcStreamedCinematic::s_nStreamedCinematic);
    // In progress, load started, not showing, not full-screen, no full-screen next, needs load, start pending.
    const unsigned int expected[7] = {1, 1, 0, 0, 0, 1, 1};
    for (unsigned int bit : expected) {
        unsigned int value = 2;
        in.Read(value, 1, false);
        EXPECT_EQ(value, bit);
    }
    unsigned int pending = 0;
    in.Read(pending, 1, false);
    EXPECT_EQ(pending, 1u);
    cGUID pendingGuid;
    pendingGuid.Read(in);
    EXPECT_EQ(pendingGuid, kA);
    cGUID next;
    next.Read(in);
    EXPECT_TRUE(next.IsNull());
    EXPECT_FALSE(in.IsOverrun());

    // The load goes on and plays; the capture read back asks for the load again and plays it anew.
    for (int i = 0; i < 1000000 && !(IsCurrent(kA) && Current()->GetInstance() != nullptr); ++i) {
        Advance();
        std::this_thread::yield();
    }
    ASSERT_TRUE(IsCurrent(kA));
    ASSERT_TRUE(Read(size));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic()->m_guid, kA);
    for (int i = 0; i < 1000000 && !(IsCurrent(kA) && Current()->GetInstance() != nullptr); ++i) {
        Advance();
        std::this_thread::yield();
    }
    EXPECT_TRUE(IsCurrent(kA));
    EXPECT_EQ(s_builds.size(), 2u);
}

} // namespace

TEST_F(StreamedCinematicQueueTest, APeersStreamedStartQueuesWithoutPlayingAndClearsReadinessBothWays)
{
    Entry(kA, true);
    m_map->AddFlags(cObject::kFlagLoaded);
    gcGame::InstallNetGameHooks(true);
    ASSERT_TRUE(snowtools::OpenGameSocket());
    const nwConnectionHandle peer = snowtools::AddConnection();
    nwConnection* connection = gcNetGame::LiveConnection(peer);
    ASSERT_NE(connection, nullptr);

    unsigned char buffer[64] = {};
    auto write = [&](const gcMsgPlayCinematic& msg) {
        cOutStream out(buffer, sizeof(buffer));
        msg.Write(out, 0, nwAddress(), peer);
        return out.GetPosition();
    };
    gcMsgPlayCinematic starting;
    starting.m_nPhase = 0;
    EXPECT_EQ(write(starting), 1) << "a starting phase is one bit";
    EXPECT_EQ(buffer[0] & 1, 0);
    EXPECT_EQ(connection->GetSendMask() & gcNetGame::kMaskResettable, gcNetGame::kMaskResettable);

    // A new message has started (phase 1) and writes its empty fields after the phase bit.
    {
        unsigned char expected[64] = {};
        cOutStream out(expected, sizeof(expected));
        out.Write(1u, 1, false);
        cGUID().Write(out);
        cHandle().Write(out);
        cHandle().Write(out);
        out.Write(0u, 1, false);
        out.Write(0u, 1, false);
        out.Write(0.0f, true);
        const gcMsgPlayCinematic fresh;
        EXPECT_EQ(fresh.m_nPhase, 1);
        EXPECT_EQ(write(fresh), out.GetPosition());
        EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + out.GetByteSize()),
                  std::vector<unsigned char>(expected, expected + out.GetByteSize()));
    }

    gcMsgPlayCinematic started;
    started.m_streamedCinematic = kA;
    started.m_initiator = cHandle(m_initiator);
    started.m_bFullScreen = true;
    started.m_bStreamed = true;
    started.m_fParam = 0.25f;
    const int bits = write(started);
    EXPECT_EQ(connection->GetSendMask() & gcNetGame::kMaskResettable, 0u)
        << "written for a peer that must report again";

    // A payload cut anywhere is refused whole; the whole one queues A on the receiver and plays nothing.
    const int bytes = (bits + 7) / 8;
    for (int cut : {1, bytes / 2, bytes - 1, bytes}) {
        SCOPED_TRACE(cut);
        connection->SetSendMask(~0u);
        cInStream in(buffer, cut);
        gcMsgPlayCinematic read;
        read.Read(in, 0, nwAddress(), peer);
        const bool whole = cut == bytes;
        const gcStreamedCinematicConfig* pending = m_map->GetPendingStreamedCinematic();
        EXPECT_EQ(pending != nullptr && pending->m_guid == kA, whole);
        EXPECT_EQ((connection->GetSendMask() & gcNetGame::kMaskResettable) == 0, whole);
        if (whole) {
            EXPECT_EQ(read.m_initiator.Get(), m_initiator);
            EXPECT_EQ(read.m_fParam, 0.25f);
        }
    }
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
    gcGame::InstallNetGameHooks(false);
}

// ---- Packages that leave their slot on every path ----

// A full-screen chain A then B, A's entry in a region: while A plays and B waits loaded behind it, a region load
// frees that region's slot and its pool reset deletes A, cut short as chained. B starts as the continuation and
// its end is the sequence's.
TEST_F(StreamedCinematicQueueTest, ALoadedSuccessorStartsWhenItsPredecessorsRegionIsUnloaded)
{
    gcRegion* region = PlaceRegion(0, cGUID(0x52, 1));
    region->AddStreamedCinematicGroup()->AddEntry(kA, true, true, cHandle(m_initiator));
    Entry(kB, true, true);
    SetEvent(m_game.m_onStreamedCinematicChained, 1.0f);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    Queue(kB);
    Advance(60);
    ASSERT_TRUE(IsCurrent(kA));
    ASSERT_NE(Other(), nullptr);
    ASSERT_EQ(Other()->GetGUID(), kB);
    ASSERT_EQ(Flags() & 0x200, 0u);

    UnloadRegion(0);
    EXPECT_EQ(Current(), nullptr);
    ASSERT_TRUE(AdvanceUntilPlaying(kB));
    EXPECT_TRUE(Current()->GetInstance()->m_bChainedStart);
    EXPECT_EQ(tResult::s_args.size(), 1u) << "its start continued the chain";
    EXPECT_TRUE(gcStreamedCinematic::IsFullscreenPlaying());

    SetEvent(m_game.GetEvent(gcGame::kEventStreamedCinematicEnded), 1.0f);
    Current()->GetInstance()->Stop(true);
    EXPECT_EQ(tResult::s_args.size(), 2u) << "its end ran the end event";
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenPlaying());
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenInProgress());
    Advance();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Other(), nullptr);
}

// A package's started (fresh) or chained (continuing) statements queue the next package while its run is still inside
// its start: the starting one plays, or ends told as a stopped run does, and the next one plays after it.
TEST_F(StreamedCinematicQueueTest, AStartOrChainScriptThatQueuesTheNextPackageEndsTheStartingOneAndPlaysTheNext)
{
    const cGUID kE{0xE, 5};
    for (const bool chained : {false, true}) {
        SCOPED_TRACE(chained ? "chained" : "started");
        const cGUID starting = chained ? kD : kA;
        const cGUID next = chained ? kE : kB;
        if (chained) {
            Entry(kC, true, true, false);
        }
        Entry(starting, chained, true, true);
        Entry(next, chained, true, true);
        gcEvent& startEvent =
            chained ? m_game.m_onStreamedCinematicChained : m_game.GetEvent(gcGame::kEventStreamedCinematicStarted);
        int queued = 0;
        startEvent.GetStatements().Append(new tHook(nullptr, [&] {
            if (Other() != nullptr && Other()->GetGUID() == starting && queued++ == 0) {
                Queue(next);
            }
        }));
        int ended = 0;
        gcEvent& endEvent = m_game.GetEvent(gcGame::kEventStreamedCinematicEnded);
        endEvent.GetStatements().Append(new tHook(nullptr, [&] { ++ended; }));
        if (chained) {
            // C plays with the one to start loaded behind it; C's end starts it as C's continuation.
            Queue(kC);
            ASSERT_TRUE(AdvanceUntilPlaying(kC));
            Queue(starting);
            Advance(60);
            ASSERT_EQ(Other() != nullptr ? Other()->GetGUID() : cGUID(), starting);
            Current()->GetInstance()->Stop(true);
            Advance();
        } else {
            Queue(starting);
            for (int i = 0; i < 100 && queued == 0; ++i) {
                Advance();
            }
        }
        ASSERT_EQ(queued, 1);
        // Handed over by the loader it plays on, the next one continuing it; started from behind another it ends at
        // once, told.
        const bool plays = IsCurrent(starting) && Current()->GetInstance() != nullptr;
        EXPECT_EQ(plays, !chained);
        EXPECT_EQ(ended, plays ? 0 : 1) << "the starting package plays, or its run ended told";
        if (plays) {
            Current()->GetInstance()->Stop(true);
        }
        ASSERT_TRUE(AdvanceUntilPlaying(next));
        EXPECT_EQ(gcCinematicInstance::s_pFirstActive, Current()->GetInstance()) << "one run plays, the next one's";
        EXPECT_EQ(Current()->GetInstance()->GetNextActive(), Current()->GetInstance());
        Current()->GetInstance()->Stop(true);
        Advance();
        EXPECT_EQ(Current(), nullptr);
        startEvent.GetStatements().DeleteExpressions();
        endEvent.GetStatements().DeleteExpressions();
    }
}

// A movie that plays with a streamed cinematic: a disc with a short movie, the video layer and input.
class StreamedCinematicMovieTest : public StreamedCinematicQueueTest
{
protected:
    void SetUp() override
    {
        StreamedCinematicQueueTest::SetUp();
        platform::disc::SetRoot(m_disc.Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
        platform::movie::Reset();
        platform::vi::Reset();
        platform::gx::Reset();
        platform::gx::SetRasterizing(false);
        platform::settings::SetEuRgb60Mode(1);
        platform::vi::SetTvFormat(VI_EURGB60);
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        ASSERT_TRUE(eInput::Initialize());
        const std::vector<unsigned char> bytes = platform::movie::MovieFile(64, 32, 12);
        ASSERT_TRUE(m_disc.Write("Movies/Intro.thp", std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
        for (gcGame::eEvent start : {gcGame::kEventStreamedCinematicStarted, gcGame::kEventStreamedCinematicChained}) {
            m_game.GetEvent(start).GetStatements().Append(
                new tHook(nullptr, [this] { m_started.push_back(Other() != nullptr ? Other()->GetGUID() : cGUID()); }));
        }
    }
    void TearDown() override
    {
        eInputKeyboard::s_pHostFeed = nullptr;
        s_onFrame = nullptr;
        m_game.GetEvent(gcGame::kEventStreamedCinematicStarted).GetStatements().DeleteExpressions();
        m_game.GetEvent(gcGame::kEventStreamedCinematicChained).GetStatements().DeleteExpressions();
        eMovie::SetDrawCallback(nullptr);
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
        platform::settings::Reset();
        platform::disc::Reset();
        StreamedCinematicQueueTest::TearDown();
    }
    // Queues guid and plays the movie with it, as the play-movie statement in its streamed mode does; onFrame
    // runs in each of the movie's frames.
    int PlayMovieWith(const cGUID& guid, std::function<void()> onFrame)
    {
        s_onFrame = std::move(onFrame);
        eInputKeyboard::s_pHostFeed = [] {
            if (s_onFrame) {
                s_onFrame();
            }
        };
        m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(guid));
        const int result = m_game.PlayMovie("Intro", false, gcGame::kCurrentStreamedCinematic, cHandle(), 0.0f, guid);
        eInputKeyboard::s_pHostFeed = nullptr;
        return result;
    }
    // The active runs whose cinematic is that of the package guid.
    static int RunsOf(const cGUID& guid)
    {
        int runs = 0;
        for (gcCinematicInstance* r = gcCinematicInstance::s_pFirstActive; r != nullptr;) {
            const gcStreamedCinematic* streamed = r->GetStreamedCinematic();
            runs += streamed != nullptr && streamed->GetGUID() == guid ? 1 : 0;
            r = r->GetNextActive();
            if (r == gcCinematicInstance::s_pFirstActive) {
                break;
            }
        }
        return runs;
    }

    // Ends every run and advances until the queue holds nothing.
    void Drain()
    {
        for (int i = 0; i < 300; ++i) {
            while (gcCinematicInstance* run = gcCinematicInstance::s_pFirstActive) {
                run->m_chainedCinematic = cHandle();
                run->Stop(true);
            }
            if (Current() == nullptr && Other() == nullptr && m_map->GetPendingStreamedCinematic() == nullptr &&
                m_map->GetNextStreamedCinematic().IsNull() && !m_map->GetStreamedCinematics().IsLoadRunning()) {
                return;
            }
            Advance();
        }
        ADD_FAILURE() << "the queue never emptied";
    }

    static inline std::function<void()> s_onFrame;
    snowtools::TempFolder m_disc{"movie_disc"};
    // The packages whose runs started, in order.
    std::vector<cGUID> m_started;
};

// Run from a trigger with B loaded behind A: when A has just ended, B, the package the movie queued, starts in the
// movie's advance and its run goes with the movie, started once; while A plays on (it cannot be stopped), nothing
// goes with the movie and A is not played a second time beside it.
TEST_F(StreamedCinematicMovieTest, AMovieIsAccompaniedByThePackageItQueuedStartedOnce)
{
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "A has just ended" : "A plays on");
        // The second case names its packages anew.
        const cGUID kA = ended ? StreamedCinematicQueueTest::kA : kC;
        const cGUID kB = ended ? StreamedCinematicQueueTest::kB : kD;
        Entry(kA, false, true, false);
        Entry(kB, false, true, true);
        Queue(kA);
        ASSERT_TRUE(AdvanceUntilPlaying(kA));
        Queue(kB);
        Advance(60);
        ASSERT_EQ(Other() != nullptr ? Other()->GetGUID() : cGUID(), kB);
        if (ended) {
            Current()->GetInstance()->Stop(true);
        }
        m_started.clear();
        int frames = 0;
        int withB = 0;
        int extraRunsOfA = 0;
        const int result = PlayMovieWith(kB, [&] {
            ++frames;
            withB += IsCurrent(kB) && RunsOf(kB) == 1 ? 1 : 0;
            extraRunsOfA += RunsOf(kA) > (ended ? 0 : 1) ? 1 : 0;
        });
        EXPECT_EQ(result, 1);
        EXPECT_GT(frames, 1);
        EXPECT_EQ(extraRunsOfA, 0) << "A is not played again beside the movie";
        if (ended) {
            // All but the input updates before the queue's advance and after the movie's end.
            EXPECT_GE(withB, frames - 2) << "B goes with the movie";
            EXPECT_EQ(m_started, std::vector<cGUID>{kB}) << "B's run started once";
            EXPECT_EQ(RunsOf(kB), 0) << "the movie's end stops B";
        } else {
            EXPECT_EQ(withB, 0);
            EXPECT_TRUE(m_started.empty());
            EXPECT_EQ(RunsOf(kA), 1) << "A plays on";
        }
        Drain();
    }
}

// Run from an event of the playing package A itself: A is neither deleted under its statements nor replayed or
// started again beside the movie; the package the movie queued plays after it.
TEST_F(StreamedCinematicMovieTest, AMovieFromThePlayingPackagesOwnEventLeavesThatPackageAlone)
{
    Entry(kA, false, true, true);
    Entry(kB, false, true, true);
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    gcStreamedCinematic* a = Current();
    gcCinematic* cinematic = a->GetCinematic();
    // An event of A's at 10 ticks, its statement in A's pool: it plays the movie.
    cMemPool* pool = cMemPool::GetPoolFromPtr(a);
    auto* event = static_cast<gcCinematicEvent*>(gcCinematicEvent::New(pool, cinematic));
    event->m_time = 10;
    cinematic->m_events.SetSize(2);
    cinematic->m_events[1] = cinematic->m_events[0];
    cinematic->m_events[0] = event;
    m_started.clear();
    int frames = 0;
    int aKept = 0;
    int result = -1;
    event->m_event.GetStatements().Append(new (pool) tHook(&event->m_event, [&] {
        result = PlayMovieWith(kB, [&] {
            ++frames;
            aKept += Current() == a && RunsOf(kA) == 0 && RunsOf(kB) == 0 ? 1 : 0;
        });
    }));
    gcCinematicInstance::UpdateAll(10);
    EXPECT_EQ(result, 1);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(aKept, frames) << "A stays, ended, with no run, and nothing plays beside the movie";
    EXPECT_TRUE(m_started.empty());
    ASSERT_TRUE(AdvanceUntilPlaying(kB));
    EXPECT_EQ(m_started, std::vector<cGUID>{kB});
}

// The successor went with its predecessor's region, or its loaded package with the loading pools: the sequence
// ends, or the successor loads again; no bit of it stays behind.
TEST_F(StreamedCinematicQueueTest, ASequenceWithNothingLeftToPlayEndsAndALostSuccessorLoadsAgain)
{
    // A chains to B through the next one, both entries in the region that goes: A is cut short as chained and
    // B's entry is gone before it is taken.
    gcRegion* region = PlaceRegion(0, cGUID(0x52, 1));
    gcStreamedCinematicConfigGroup* entries = region->AddStreamedCinematicGroup();
    entries->AddEntry(kA, true, true, cHandle(m_initiator));
    entries->AddEntry(kB, true, true, cHandle(m_initiator));
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    Queue(kB);
    ASSERT_EQ(m_map->GetNextStreamedCinematic(), kB);
    platform::ClearCallRecord();
    UnloadRegion(0);
    EXPECT_EQ(FullScreenEndsTold(), 0) << "A was cut short as chained";
    Advance(3);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(m_map->GetNextStreamedCinematic().IsNull());
    EXPECT_EQ(Flags() & kQueueBits & ~0x4000u, 0u);
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenPlaying());
    EXPECT_EQ(FullScreenEndsTold(), 1);

    // C waits loaded behind D when the loading pools are reset under both: C is loaded again and plays.
    Entry(kC, false, true);
    Entry(kD, false, true);
    Queue(kD);
    ASSERT_TRUE(AdvanceUntilPlaying(kD));
    Queue(kC);
    Advance(60);
    ASSERT_NE(Other(), nullptr);
    ASSERT_EQ(Flags() & 0x200, 0u);
    gcGame::ResetLoadingCinematicPools();
    EXPECT_TRUE(AdvanceUntilPlaying(kC));
    EXPECT_EQ(s_builds.size(), 4u);
}

// A result the loader holds when its region goes (entry and package both the region's) is gone with it: nothing
// is handed over or deleted twice, and the loader is let go.
TEST_F(StreamedCinematicQueueTest, AResultDeletedWithItsRegionIsNotTouchedAgain)
{
    gcRegion* region = PlaceRegion(0, cGUID(0x52, 1));
    region->AddStreamedCinematicGroup()->AddEntry(kA, true, false, cHandle(m_initiator));
    Queue(kA);
    Advance(2);
    ASSERT_NE(gcBackgroundLoader::Get().GetStreamedCinematicResult(), nullptr);
    platform::ClearCallRecord();
    UnloadRegion(0);
    EXPECT_EQ(gcBackgroundLoader::Get().GetStreamedCinematicResult(), nullptr);
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenPlaying());
    // The full-screen sequence's end is told once, after the reset.
    EXPECT_EQ(FullScreenEndsTold(), 0);
    Advance(2);
    EXPECT_EQ(FullScreenEndsTold(), 1);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Other(), nullptr);
    EXPECT_EQ(Flags() & kQueueBits & ~0x4000u, 0u);
    EXPECT_FALSE(gcStreamedCinematic::IsFullscreenInProgress());
}

// A request made in the frame a stoppable package's run ended (the request cut it short), saved in that frame: the
// finished package is not restored, and the request plays. A capture that names a package with no run (as one
// taken then used to) restores it finished, and what was asked for behind it plays.
TEST_F(StreamedCinematicCaptureTest, ACaptureInTheFrameAPackageEndedRestoresTheRequestBehindIt)
{
    Entry(kA, false, false, true);
    Entry(kC, false);
    for (const bool withoutRun : {false, true}) {
        SCOPED_TRACE(withoutRun ? "a package with no run" : "a package whose run ended");
        Queue(kA);
        ASSERT_TRUE(AdvanceUntilPlaying(kA));
        if (withoutRun) {
            gcCinematicInstance* instance = Current()->GetInstance();
            Current()->SetInstance(nullptr);
            instance->Stop(false);
            Current()->GetCinematic()->SetStoppable(false);
        }
        Queue(kC);
        ASSERT_TRUE(IsCurrent(kA));
        const int size = Write();
        ASSERT_TRUE(Read(size));
        EXPECT_EQ(IsCurrent(kA), withoutRun);
        EXPECT_TRUE(AdvanceUntilPlaying(kC));
        EXPECT_EQ(Other(), nullptr);

        // Back to idle.
        Current()->GetInstance()->Stop(true);
        Current()->GetCinematic()->SetStoppable(true);
        Advance();
        ASSERT_EQ(Current(), nullptr);
        ASSERT_EQ(Flags() & kQueueBits, 0u);
    }
}

// A same-map restore while a queued package keeps failing to load: the captured package is loaded back into its
// slot and stays there, the whole capture is read (the map's variables after the queue's part too) and the game
// hears of the restore once.
TEST_F(StreamedCinematicCaptureTest, ARestoreBesideAPackageThatKeepsFailingKeepsTheRestoredOne)
{
    snowtools::TempFolder flash("gc_flash");
    const std::string home = platform::flash::HomeFolder();
    platform::flash::SetHomeFolder(flash.Path());
    gctest::ReadyCaptures(m_settings, m_mapPool);
    // No configuration root sizes the buffer here.
    m_settings.m_captures[0].SetSize(4096, 0);
    m_settings.m_nCaptureSlot = 0;
    // A capture names its map: one that names none is refused.
    m_map->SetGUID(cGUID(0x4D, 7));
    auto* variable = static_cast<gcVariable*>(m_map->CreateObject(gcVariable::Type(), cGUID(7, 1), false, 0, false));
    ASSERT_NE(variable, nullptr);

    Entry(kA, false);
    Entry(kD, false);
    s_fail[kD.m_high] = true;
    Queue(kA);
    ASSERT_TRUE(AdvanceUntilPlaying(kA));
    const int slot = Current()->GetSlot();
    variable->fValue = 300.25f;
    m_settings.SaveGameCapture();
    ASSERT_TRUE(m_settings.m_captureValid[0]);

    // A ends; D is asked for and keeps failing.
    Current()->GetInstance()->Stop(true);
    Queue(kD);
    Advance(5);
    ASSERT_NE(Flags() & 0x8, 0u);
    variable->fValue = 0.0f;
    int restored = 0;
    SetEvent(m_game.GetEvent(gcGame::kEventGameRestored), 1.0f);
    tResult::s_args.clear();
    m_settings.SaveGameRestore();
    restored = static_cast<int>(tResult::s_args.size());

    ASSERT_NE(gcStreamedCinematic::s_pStreamedCinematics[slot], nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[slot]->GetGUID(), kA);
    EXPECT_TRUE(IsCurrent(kA));
    EXPECT_NE(Current()->GetInstance(), nullptr);
    EXPECT_EQ(m_map->GetPendingStreamedCinematic(), nullptr);
    EXPECT_EQ(variable->fValue, 300.25f);
    EXPECT_EQ(restored, 1);
    Advance(5);
    EXPECT_TRUE(IsCurrent(kA));
    platform::flash::SetHomeFolder(home);
}

// A host and a client in one process over the in-memory link, on the one map the fixture makes: before each side's
// part of a frame, the session flags, the server connection and the game socket are that side's, so each side's
// receipts run as its own. The client plays the fixture's queue; the host's first package is announced and ended by
// hand, as its queue does, while the client's copy still plays.
class StreamedCinematicPeersTest : public StreamedCinematicQueueTest
{
protected:
    using Pair = snowtools::SocketPair;
    static constexpr cGUID kMap{0x4D, 1};
    static constexpr cGUID kR1{0x52, 1};
    static constexpr cGUID kR2{0x52, 2};

    void SetUp() override
    {
        StreamedCinematicQueueTest::SetUp();
        ASSERT_TRUE(m_pair.Open(kTransportLink));
        gcGame::InstallNetGameHooks(true);
        m_savedMaxConnections = gcNetGame::s_nMaxConnections;
        gcNetGame::s_nMaxConnections = 1;
        s_streamedStarts.clear();
        s_hookedReceipt = gcMsgPlayCinematic::s_pReceived;
        s_cinematicReceipts.clear();
        gcMsgPlayCinematic::s_pReceived = [](const gcMsgPlayCinematic& msg, nwConnectionHandle from) {
            s_cinematicReceipts.push_back(gcNetGame::IsClient() ? Pair::kClient : Pair::kHost);
            if (msg.m_nPhase == 1 && msg.m_bStreamed) {
                s_streamedStarts.push_back(msg.m_streamedCinematic);
            }
            s_hookedReceipt(msg, from);
        };

        m_map->SetGUID(kMap);
        m_map->AddFlags(cObject::kFlagLoaded);
        m_map->SetStateFlags(gcMap::kRunning);
        m_map->m_nLoadTag = 7;
        m_game.m_nMapLoadTag = 7;
        m_game.m_nextMap = cGUIDT<gcMap>(kMap);
        // Sets {R1} and {R2}; R1 is loaded.
        cBaseArrayT<gcRegionSetGroup*>& groups = m_map->GetRegionSetGroups();
        ASSERT_TRUE(groups.SetSize(1));
        groups[0] = new (&m_mapPool) gcRegionSetGroup(m_map);
        ASSERT_TRUE(groups[0]->m_regionSets.SetSize(2));
        for (int i = 0; i < 2; ++i) {
            auto* set = new (&m_mapPool) gcRegionSet(groups[0]);
            set->m_firstRegion = cGUIDT<gcRegion>(i == 0 ? kR1 : kR2);
            groups[0]->m_regionSets[i] = set;
        }
        PlaceRegion(0, kR1);
    }
    void TearDown() override
    {
        gcGame::InstallNetGameHooks(false);
        m_pair.Close();
        gcNetGame::s_nMaxConnections = m_savedMaxConnections;
        gcNetGame::s_hClientConnection = 0;
        StreamedCinematicQueueTest::TearDown();
    }

    // The session as side sees it.
    void Play(Pair::Side side)
    {
        const bool client = side == Pair::kClient;
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | (client ? gcNetGame::kFlagClient : gcNetGame::kFlagHost);
        gcNetGame::s_hClientConnection = client ? m_pair.Handle(Pair::kClient) : 0;
        m_pair.Activate(side);
    }
    // Frames of both sides until what is on its way, and what it sets off, has arrived.
    void Deliver()
    {
        for (int i = 0; i < 16; ++i) {
            m_pair.Step(1, [this](Pair::Side side) { Play(side); });
        }
    }

    Pair m_pair;
    int m_savedMaxConnections = 0;
    // The game's own receipt, which the test's runs after noting the message.
    static inline void (*s_hookedReceipt)(const gcMsgPlayCinematic&, nwConnectionHandle) = nullptr;
    // The streamed starts the client's receipts took, in order.
    static inline std::vector<cGUID> s_streamedStarts;
    // The side whose receipt took each play-cinematic message.
    static inline std::vector<Pair::Side> s_cinematicReceipts;
};

// The host's player skips a full-screen package the client still plays: the client's own end reports to a server
// its receipt marked not ready, the host answers, and the client follows the host's next region and package.
TEST_F(StreamedCinematicPeersTest, AClientEndingAFullScreenPackageAfterItsHostStaysInStep)
{
    Entry(kA, true);
    Entry(kB, true);
    Play(Pair::kClient);
    gcNetGame::SendToServer(nwConnection::kReliable, gcMsgLoadedState::CurrentState(true), 0);
    Deliver();
    Play(Pair::kHost);
    ASSERT_TRUE(gcNetGame::AreClientsInSync());
    Play(Pair::kClient);
    ASSERT_TRUE(gcNetGame::IsServerReady());

    // The host's full-screen A: the client's receipt takes its server's readiness, and it plays its copy.
    Play(Pair::kHost);
    gcMsgPlayCinematic starting;
    starting.m_nPhase = 0;
    gcMsgPlayCinematic started;
    started.m_streamedCinematic = kA;
    started.m_initiator = cHandle(m_initiator);
    started.m_bFullScreen = true;
    started.m_bStreamed = true;
    gcNetGame::SendToAll(nwConnection::kReliable, starting, 1, 0);
    gcNetGame::SendToAll(nwConnection::kReliable, started, 1, 0);
    Deliver();
    Play(Pair::kClient);
    EXPECT_FALSE(gcNetGame::IsServerReady());
    ASSERT_TRUE(AdvanceUntilPlaying(kA));

    // The host's copy is skipped: its end reaches a client whose own copy still plays, which does not take it.
    Play(Pair::kHost);
    gcNetGame::SendToAll(nwConnection::kReliable, gcMsgCinematicEnded(), 0, 0);
    gcNetGame::SendToAll(nwConnection::kReliable, gcMsgLoadedState::CurrentState(true), 0, 0);
    Deliver();
    Play(Pair::kClient);
    EXPECT_FALSE(gcNetGame::IsServerReady());

    // The client's copy ends: its report reaches the host, whose answer makes the server ready again.
    Current()->GetInstance()->Stop(true);
    Deliver();
    Play(Pair::kClient);
    EXPECT_TRUE(gcNetGame::IsServerReady());

    // The host moves to R2: the client follows and reports it.
    Play(Pair::kHost);
    m_map->DeleteRegion(0);
    PlaceRegion(0, kR2);
    EXPECT_FALSE(gcNetGame::AreClientsInSync());
    const cGUIDT<gcRegion> regions[2] = {cGUIDT<gcRegion>(kR2), cGUIDT<gcRegion>()};
    gcNetGame::SendToAll(nwConnection::kReliable, gcMsgLoadRegions(regions, false), 1, 0);
    Deliver();
    Play(Pair::kHost);
    EXPECT_TRUE(gcNetGame::AreClientsInSync());

    // The host's B is not held for the client: it plays, and the client's receipt queues it.
    Queue(kB);
    EXPECT_TRUE(AdvanceUntilPlaying(kB));
    Deliver();
    EXPECT_EQ(s_streamedStarts, (std::vector<cGUID>{kA, kB}));
    Play(Pair::kClient);
    EXPECT_FALSE(gcNetGame::IsServerReady()) << "B is full-screen too";
    Current()->GetInstance()->Stop(true);
}

// Only a server names the cinematics and movies its peers play: a client's play-cinematic (streamed, plain, or one
// naming no package, which would cancel the host's own) and play-movie messages reach no receipt on the host, which
// queues, cancels, plays and opens nothing; the host's own still reaches its client.
TEST_F(StreamedCinematicPeersTest, AHostPlaysNoCinematicOrMovieAClientNames)
{
    static std::vector<Pair::Side> s_movieReceipts;
    s_movieReceipts.clear();
    static void (*s_movieReceipt)(const gcMsgPlayMovie&, nwConnectionHandle) = nullptr;
    s_movieReceipt = gcMsgPlayMovie::s_pReceived;
    gcMsgPlayMovie::s_pReceived = [](const gcMsgPlayMovie& msg, nwConnectionHandle from) {
        s_movieReceipts.push_back(gcNetGame::IsClient() ? Pair::kClient : Pair::kHost);
        s_movieReceipt(msg, from);
    };
    platform::movie::Reset();
    Entry(kA, false);
    Entry(kB, false);
    Play(Pair::kHost);
    Queue(kB);
    ASSERT_TRUE(AdvanceUntilPlaying(kB));
    const unsigned int queue = m_map->GetStateFlags() & kQueueBits;

    Play(Pair::kClient);
    gcMsgPlayCinematic starting;
    starting.m_nPhase = 0;
    gcMsgPlayCinematic streamed;
    streamed.m_streamedCinematic = kA;
    streamed.m_bStreamed = true;
    gcMsgPlayCinematic unknown;
    unknown.m_streamedCinematic = kD;
    unknown.m_bStreamed = true;
    gcMsgPlayCinematic plain;
    plain.m_cinematic = Current()->GetHandle();
    cName movie;
    movie.SetText("Intro");
    for (const nwMsg* msg : std::initializer_list<const nwMsg*>{&starting, &streamed, &unknown, &plain}) {
        gcNetGame::SendToServer(nwConnection::kReliable, *msg, 0);
    }
    for (bool skippable : {true, false}) {
        gcNetGame::SendToServer(nwConnection::kReliable, gcMsgPlayMovie(movie, skippable), 0);
    }
    Deliver();
    EXPECT_TRUE(s_cinematicReceipts.empty());
    EXPECT_TRUE(s_movieReceipts.empty());
    EXPECT_EQ(platform::movie::CountCalls("THPSimpleOpen"), 0);
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(IsCurrent(kB));
    EXPECT_EQ(m_map->GetStateFlags() & kQueueBits, queue);
    EXPECT_EQ(Other(), nullptr);
    Play(Pair::kHost);
    EXPECT_EQ(m_pair.Connection(Pair::kHost)->GetStats().refused, 6);

    // The host's own messages reach its client's receipts.
    gcNetGame::SendToAll(nwConnection::kReliable, starting, 0, 0);
    gcNetGame::SendToAll(nwConnection::kReliable, gcMsgPlayMovie(movie, true), 0, 0);
    Deliver();
    EXPECT_EQ(s_cinematicReceipts, std::vector<Pair::Side>{Pair::kClient});
    EXPECT_EQ(s_movieReceipts, std::vector<Pair::Side>{Pair::kClient});
    gcMsgPlayMovie::s_pReceived = s_movieReceipt;
    Current()->GetInstance()->Stop(true);
}
