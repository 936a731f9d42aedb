// A region request made while a streamed-cinematic package loads on the loader's thread, or waits out its hand-over
// frames, as the map's frames run: the package's job ends and the package is handed over first, and the regions
// that go leave the world and are deleted on the main thread before the loader reads the new ones.

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/input/eInput.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/HookStatement.h"
#include "game/core/tests/LoaderHoldPoint.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/MapFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using gctest::GuidText;
using gctest::RegionSet;

constexpr cGUID kMap{0x4D415000, 0x61};
constexpr cGUID kRegionA{0x52470000, 0x2A};
constexpr cGUID kRegionB{0x52470000, 0x2B};
constexpr cGUID kRegionC{0x52470000, 0x2C};
constexpr cGUID kRegionD{0x52470000, 0x2D};
constexpr cGUID kPackage{0x43494E00, 0x61};
constexpr int kMaxFrames = 200;

void Hook(gcEvent& event, std::function<void()> hook)
{
    event.GetStatements().Append(new tHookStatement(std::move(hook)));
}

// The package the loader builds: its own cinematic, with an event far ahead so that it plays until stopped. The
// thread stops at the armed hold point once it is built.
gcStreamedCinematic* BuildPackage(gcRegionBase*, const cGUID& guid);
cDynamicMemPool* s_packagePools = nullptr;

gcStreamedCinematic* BuildPackage(gcRegionBase*, const cGUID& guid)
{
    auto* streamed =
        new (&s_packagePools[1 - gcStreamedCinematic::s_nStreamedCinematic]) gcStreamedCinematic(nullptr, false);
    streamed->SetGUID(guid);
    gctest::WithLongEvent(streamed->GetCinematic());
    gctest::HoldOnce();
    return streamed;
}

std::string Number(const gcRegionBase* region)
{
    const cGUID guid = region->GetGUID();
    return guid == kRegionA ? "A" : guid == kRegionB ? "B" : guid == kRegionC ? "C" : guid == kRegionD ? "D" : "?";
}

} // namespace

class gcRegionBesidePackageTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpFrameServices());
        gcViewport::Initialize();
        StartSynchronousFrames(&m_savedTime, &m_savedScaled);
        gcNetGame::s_nFlags = 0;
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        s_packagePools = m_packagePools;
        m_mainThread = std::this_thread::get_id();

        m_game = static_cast<gcGame*>(gcGame::New(&m_gamePool, nullptr));
        ASSERT_NE(m_game, nullptr);
        for (const cGUID& region : {kRegionA, kRegionB, kRegionC, kRegionD}) {
            ASSERT_TRUE(Put("Regions/" + GuidText(region) + ".rgn", snowtools::RegionFile("R")));
        }
        snowtools::MapRecord record;
        record.preset = gcConfig::kPresetMapWithRegions;
        record.defaultRegionSetId = 1;
        record.groups = {{"Act", {RegionSet(1, kRegionA, kRegionB), RegionSet(2, kRegionC, kRegionD)}}};
        ASSERT_TRUE(Put("Maps/" + GuidText(kMap) + ".map", snowtools::MapFile(record)));
        m_map = m_game->LoadMap(cGUIDT<gcMap>(kMap), true);
        ASSERT_NE(m_map, nullptr);
        m_map->SetStateFlags(gcMap::kRunning);
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            gcRegion* region = m_map->GetRegionInSlot(slot);
            ASSERT_NE(region, nullptr);
            region->AddToWorld();
            // Where a region leaves the world.
            Hook(region->m_onRegionUnloading, [this, name = Number(region)] {
                if (std::this_thread::get_id() == m_mainThread) {
                    m_unloaded.push_back(name);
                } else {
                    m_unloadedOffTheMainThread.store(true);
                }
            });
        }
        ASSERT_NE(m_map->AddStreamedCinematicGroup()->AddEntry(kPackage, false, false), nullptr);
        gcRegionBase::s_pStreamedCinematicBuilder = &BuildPackage;
    }

    void TearDown() override
    {
        gctest::s_pHold.store(nullptr);
        RestartLoader(true);
        while (gcCinematicInstance::s_pFirstActive != nullptr) {
            gcCinematicInstance::s_pFirstActive->Stop(false);
        }
        for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
            delete streamed;
            streamed = nullptr;
        }
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        gcRegionBase::s_pStreamedCinematicBuilder = nullptr;
        s_packagePools = nullptr;
        delete gcMap::Get();
        delete m_game;
        eConfigBase::s_updateTime = m_savedTime;
        gcConfig::s_updateTimeScaled = m_savedScaled;
        gcViewport::Initialize();
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
        GameCoreTest::TearDown();
    }

    void Frame() { m_map->Update(cTimeValue(20), false); }
    bool Playing() const
    {
        const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
        return current != nullptr && current->GetGUID() == kPackage && current->GetInstance() != nullptr;
    }
    // What the slots hold, each region with whether it is in the world, and whether the package plays.
    std::string State() const
    {
        std::string state;
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            const gcRegion* region = m_map->GetRegionInSlot(slot);
            state += region == nullptr ? "-" : Number(region) + (region->IsInWorld() ? "" : " out");
            state += ", ";
        }
        return state + (Playing() ? "playing" : "not playing");
    }
    void Note(const std::string& state)
    {
        if (m_seen.empty() || m_seen.back() != state) {
            m_seen.push_back(state);
        }
    }
    // Asks for two regions, each region noted in the start event as the slots and the package stand then.
    bool Ask(const cGUID& first, const cGUID& second)
    {
        Hook(m_start, [this] {
            Note("start: " + State() + (gcBackgroundLoader::Get().IsRunning() ? ", loader running" : ""));
        });
        const cGUIDT<gcRegion> regions[2] = {cGUIDT<gcRegion>(first), cGUIDT<gcRegion>(second)};
        return m_map->LoadRegionsBackground(regions, &m_start, nullptr, false, false);
    }
    // Queues the package and runs frames until its job has started on the thread; with a hold armed the thread
    // stops inside the job, else the job is left to end. Whether it started.
    bool StartPackage(gctest::tHoldPoint* hold)
    {
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        if (hold != nullptr) {
            hold->Arm();
        }
        gcBackgroundLoader::SetSynchronous(false);
        m_map->QueueStreamedCinematic(cGUIDT<gcStreamedCinematic>(kPackage));
        for (int frame = 0; frame < 10 && (m_map->GetStateFlags() & gcMap::kCinematicLoadStarted) == 0; ++frame) {
            Frame();
        }
        if ((m_map->GetStateFlags() & gcMap::kCinematicLoadStarted) == 0) {
            return false;
        }
        if (hold != nullptr) {
            return hold->WaitForArrival(loader);
        }
        loader.WaitForThread();
        return loader.GetStreamedCinematicResult() != nullptr;
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_packagePools[2] = {{"Package 0", 0x20000, 0}, {"Package 1", 0x20000, 0}};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    gcEvent m_start{nullptr, "Start"};
    std::thread::id m_mainThread;
    std::vector<std::string> m_unloaded;
    std::atomic<bool> m_unloadedOffTheMainThread{false};
    std::vector<std::string> m_seen;
    cTimeValue m_savedTime;
    cTimeValue m_savedScaled;
};

// Where the package stands when the request is made: its job held on the thread, or its result waiting out the
// hand-over frames.
std::string PackagePhase(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "JobOnTheThread" : "HandOverFrames";
}

class gcRegionBesidePackagePhaseTest : public gcRegionBesidePackageTest, public ::testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Phases, gcRegionBesidePackagePhaseTest, ::testing::Bool(), PackagePhase);

// A single-region request keeps its place meanwhile; once the package is handed over and plays, region A leaves
// the world in a frame of its own, the start event runs, A is deleted, and C is read and installed.
TEST_P(gcRegionBesidePackagePhaseTest, ASingleRequestWaitsForThePackageThenTakesItsRegionOutAndDeletesItOnTheMainThread)
{
    gctest::tHoldPoint hold;
    ASSERT_TRUE(StartPackage(GetParam() ? &hold : nullptr));
    // C for A; B stays.
    ASSERT_TRUE(Ask(kRegionC, kRegionB));
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
        Note(State());
    }
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kRegionLoadRunning, 0u);
    EXPECT_EQ(m_map->GetRegionRequestCount(), 1);
    hold.Release();
    // Each frame's job is let to end before the next frame, so a busy host cannot outrun the frame count.
    for (int frame = 0; frame < kMaxFrames && m_map->GetRegionRequestCount() != 0; ++frame) {
        Frame();
        Note(State());
        gcBackgroundLoader::Get().WaitForThread();
    }
    EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
    EXPECT_EQ(m_seen, (std::vector<std::string>{"A, B, not playing", "A, B, playing", "A out, B, playing",
                                                 "start: A out, B, playing", "-, B, playing", "C, B, playing"}));
    EXPECT_EQ(m_unloaded, std::vector<std::string>{"A"});
    EXPECT_FALSE(m_unloadedOffTheMainThread.load());
    EXPECT_FALSE(gcBackgroundLoader::Get().IsFailed());
}

// A two-region request goes on beside the package and waits at its first step for the loader: the package's job
// ends and the package is handed over before the start event, and both old regions leave the world and are deleted
// on the main thread before the loader reads C and D.
TEST_P(gcRegionBesidePackagePhaseTest, ATwoRegionRequestWaitsForThePackageToBeHandedOverBeforeItDeletesAnything)
{
    gctest::tHoldPoint hold;
    ASSERT_TRUE(StartPackage(GetParam() ? &hold : nullptr));
    ASSERT_TRUE(Ask(kRegionC, kRegionD));
    Note(State());
    hold.Release();
    Frame();
    Note(State());
    EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
    EXPECT_EQ(m_seen, (std::vector<std::string>{"A, B, not playing", "start: A, B, playing", "C, D, playing"}));
    EXPECT_EQ(m_unloaded, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(m_unloadedOffTheMainThread.load());
    EXPECT_FALSE(gcBackgroundLoader::Get().IsFailed());
}
