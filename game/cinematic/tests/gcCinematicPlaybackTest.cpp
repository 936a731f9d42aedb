#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/platform/input/eInputJoystick.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/cinematic/tests/CinematicRunFixture.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/managers/gcUI.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// What ran, in order.
std::vector<std::string> s_log;

// Logs its text, then runs a hook (the statements of a script that stops runs, for example).
class tNote : public gcAction
{
public:
    tNote(cBase* owner, std::string text, std::function<void()> hook)
        : gcAction(owner), m_text(std::move(text)), m_hook(std::move(hook))
    {
    }
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        s_log.push_back(m_text);
        const gcEventParams* params = gcEvent::GetCurParams();
        s_initiators.push_back(params->pObject[0]);
        s_args.push_back(gcEvent::GetCurStackData()->fArg[0]);
        if (m_hook) {
            m_hook();
        }
        return 1.0f;
    }
    std::string m_text;
    std::function<void()> m_hook;
    static std::vector<cBase*> s_initiators;
    static std::vector<float> s_args;
};
std::vector<cBase*> tNote::s_initiators;
std::vector<float> tNote::s_args;

void Note(gcEvent& event, const std::string& text, std::function<void()> hook = nullptr)
{
    event.GetStatements().Append(new tNote(&event, text, std::move(hook)));
}

std::vector<std::string> Take()
{
    std::vector<std::string> log;
    log.swap(s_log);
    return log;
}

class CinematicPlaybackTest : public CinematicRunFixture
{
protected:
    void SetUp() override
    {
        StartStage();
        s_log.clear();
        tNote::s_initiators.clear();
        tNote::s_args.clear();
        const std::pair<gcGame::eEvent, const char*> kEvents[] = {
            {gcGame::kEventCinematicStarted, "OnCinematicStarted"},
            {gcGame::kEventCinematicEnding, "OnCinematicEnding"},
            {gcGame::kEventCinematicEnded, "OnCinematicEnded"},
            {gcGame::kEventCinematicChained, "OnCinematicChained"},
            {gcGame::kEventStreamedCinematicStarted, "OnStreamedCinematicStarted"},
            {gcGame::kEventStreamedCinematicEnding, "OnStreamedCinematicEnding"},
            {gcGame::kEventStreamedCinematicEnded, "OnStreamedCinematicEnded"},
            {gcGame::kEventStreamedCinematicChained, "OnStreamedCinematicChained"},
        };
        for (const auto& [which, name] : kEvents) {
            Note(m_game.GetEvent(which), name);
        }
    }

    void TearDown() override
    {
        StopAllRuns();
        DeleteGroups();
        EndStage();
    }

    // A cinematic in the group (so that handles and save records name it) with one event per time;
    // event i notes "<tag><i>", the ended event "OnEnded <tag>".
    gcCinematic* Make(const std::string& tag, const std::vector<int>& times)
    {
        gcCinematic* cinematic = AddCinematic();
        AddEvents(cinematic, tag, times);
        return cinematic;
    }
    static void AddEvents(gcCinematic* cinematic, const std::string& tag, const std::vector<int>& times)
    {
        cinematic->m_events.SetSize(static_cast<int>(times.size()));
        for (std::size_t i = 0; i < times.size(); ++i) {
            auto* event = new (cMemPool::GetPoolFromPtr(cinematic)) gcCinematicEvent(cinematic);
            event->m_time = times[i];
            Note(event->m_event, tag + std::to_string(i));
            cinematic->m_events[static_cast<int>(i)] = event;
        }
        Note(cinematic->m_onEnded, "OnEnded " + tag);
    }
    // Updates by step until the run ends; the log of each update.
    std::vector<std::vector<std::string>> RunOut(gcCinematicInstance* instance, int step)
    {
        std::vector<std::vector<std::string>> updates;
        for (int i = 0; i < 1000; ++i) {
            const bool alive = instance->Update(step);
            updates.push_back(Take());
            if (!alive) {
                return updates;
            }
        }
        ADD_FAILURE() << "the run never ended";
        return updates;
    }
};

using Log = std::vector<std::string>;

TEST_F(CinematicPlaybackTest, EventsRunInTheFirstNonZeroUpdateInStoredOrder)
{
    // Two at time 0, then one out of time order after a later one.
    gcCinematicInstance* run = Start(Make("e", {0, 0, 30, 10}), cHandle(), 0.5f);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(Take(), Log{"OnCinematicStarted"}) << "Play runs no event, not even one at time 0";
    EXPECT_EQ(run->GetNextEventIndex(), 0);

    EXPECT_TRUE(run->Update(0));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(static_cast<int>(run->m_playTime), 0);
    EXPECT_EQ(run->GetNextEventIndex(), 0);

    EXPECT_TRUE(run->Update(5));
    EXPECT_EQ(Take(), (Log{"e0", "e1"}));
    EXPECT_TRUE(run->Update(20));
    EXPECT_TRUE(Take().empty());
    // Event 3's time passed long ago: it runs right behind event 2.
    EXPECT_TRUE(run->Update(5));
    EXPECT_EQ(Take(), (Log{"e2", "e3"}));
    EXPECT_EQ(tNote::s_args.back(), 0.5f);
    EXPECT_EQ(run->GetNextEventIndex(), 4);
}

TEST_F(CinematicPlaybackTest, ACinematicWithoutEventsEndsInPlay)
{
    for (bool notify : {true, false}) {
        SCOPED_TRACE(notify);
        gcCinematic* empty = Make("x", {});
        EXPECT_EQ(Start(empty, cHandle(), 0.0f, notify), nullptr);
        // Ended without ever having started.
        EXPECT_EQ(Take(), notify ? (Log{"OnCinematicEnded", "OnEnded x"}) : Log{});
        EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
        EXPECT_EQ(empty->m_pFirstInstance, nullptr);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u);
    }
}

TEST_F(CinematicPlaybackTest, TheEndingMarkIsCrossedOnceAndTheRunStopsAfterItsLastEvent)
{
    struct Case
    {
        const char* what;
        std::vector<int> times;
        // The voice-over length of each event (0: none).
        std::vector<int> lines;
        // Updates (of 100 ticks) after which the ending came, and the update that ended the run.
        std::vector<int> endings;
        int ended;
    };
    const Case kCases[] = {
        {"fixed end", {0, 1000}, {0, 0}, {7}, 11},
        // The line of the last event moves the end to 2200: its mark comes again.
        {"a line moves the end", {0, 1000}, {0, 1200}, {7, 19}, 23},
        // A line that ends before the last event moves nothing.
        {"a short line", {0, 1000}, {300, 0}, {7}, 11},
        {"end at 300", {0, 300}, {0, 0}, {}, 4},
        {"end at 250", {250}, {0}, {}, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcCinematic* cinematic = Make("e", c.times);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            if (c.lines[i] != 0) {
                cinematic->GetEvent(static_cast<int>(i))->m_voiceOver = cHandle(AddVoiceOver(c.lines[i]));
            }
        }
        gcCinematicInstance* run = Start(cinematic);
        Take();
        const std::vector<Log> updates = RunOut(run, 100);
        std::vector<int> endings;
        for (std::size_t u = 0; u < updates.size(); ++u) {
            for (const std::string& entry : updates[u]) {
                if (entry == "OnCinematicEnding") {
                    endings.push_back(static_cast<int>(u) + 1);
                }
            }
        }
        EXPECT_EQ(endings, c.endings);
        EXPECT_EQ(static_cast<int>(updates.size()), c.ended);
        EXPECT_EQ(updates.back(), (Log{"OnCinematicEnded", "OnEnded e"}));
    }
}

TEST_F(CinematicPlaybackTest, ALineTimesItsEndFromTheVoiceOverOrTheNextEvent)
{
    gcCinematic* cinematic = Make("e", {0, 400, 1200, 1500});
    cinematic->GetEvent(2)->m_voiceOver = cHandle(AddVoiceOver(600));
    gcCinematicInstance* run = Start(cinematic);
    run->Update(1);
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 400) << "no voice-over: until the next event";
    run->Update(1199);
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 1800) << "a voice-over of 600 ticks at 1200";
    run->Update(300);
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 1800) << "an event without a line keeps the playing one";
    run->PlayVoiceOver(7);
    run->PlayVoiceOver(-1);
    EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), 1800) << "an index outside the events plays no line";
}

TEST_F(CinematicPlaybackTest, AChainedSuccessorStartsInTheSameStopOnTheSameObject)
{
    gcEntity* first = MakeEntity();
    gcEntity* second = MakeEntity();
    gcCinematic* a = Make("a", {1000});
    gcCinematic* b = Make("b", {10});
    gcCinematicInstance* run = Start(a, cHandle(first), 0.25f);
    run->m_chainedCinematic = cHandle(b);
    run->m_chainedInitiator = cHandle(second);
    run->m_fChainedParam = 0.5f;
    Take();
    tNote::s_initiators.clear();

    std::vector<Log> updates = RunOut(run, 100);
    // The last update stopped a and started b: the run went on, so RunOut stopped at its limit only
    // if b never ended; b ends in its own updates below.
    ASSERT_GE(updates.size(), 11u);
    for (std::size_t u = 0; u < 10; ++u) {
        for (const std::string& entry : updates[u]) {
            EXPECT_NE(entry, "OnCinematicEnding") << "a chained run announces no ending";
        }
    }
    EXPECT_EQ(updates[10], Log{"OnCinematicStarted"}) << "neither ended nor OnEnded; the successor started";
    EXPECT_EQ(updates[11], Log{"b0"});
    EXPECT_EQ(updates.back(), (Log{"OnCinematicEnded", "OnEnded b"}));
    EXPECT_EQ(tNote::s_initiators.back(), second);
    EXPECT_EQ(tNote::s_args.back(), 0.5f);
}

TEST_F(CinematicPlaybackTest, TheSuccessorRunIsTheSameObject)
{
    gcCinematic* a = Make("a", {0});
    gcCinematic* b = Make("b", {0});
    gcCinematicInstance* run = Start(a);
    run->m_chainedCinematic = cHandle(b);
    run->m_fChainedParam = 2.0f;
    Take();
    EXPECT_TRUE(run->Stop(true));
    EXPECT_EQ(Take(), Log{"OnCinematicStarted"});
    EXPECT_EQ(run->GetCinematic(), b);
    EXPECT_EQ(run->GetOwner(), b);
    EXPECT_EQ(run->GetParam(), 2.0f);
    EXPECT_TRUE(run->m_chainedCinematic.IsNull());
    EXPECT_FALSE(run->m_bChainedStart);
    EXPECT_EQ(a->m_pFirstInstance, nullptr);
    EXPECT_EQ(b->m_pFirstInstance, run);
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, run);

    // A successor without events ends at once, and the instance with it.
    gcCinematic* empty = Make("x", {});
    run->m_chainedCinematic = cHandle(empty);
    EXPECT_FALSE(run->Stop(true));
    EXPECT_EQ(Take(), (Log{"OnCinematicEnded", "OnEnded x"}));
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
}

TEST_F(CinematicPlaybackTest, StoppingFromTheEndedNotificationDoesNothing)
{
    gcCinematicInstance* run = Start(Make("a", {0}));
    std::vector<bool> results;
    Note(m_game.GetEvent(gcGame::kEventCinematicEnded), "again", [&] { results.push_back(run->Stop(true)); });
    Take();
    EXPECT_FALSE(run->Stop(true));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(Take(), (Log{"OnCinematicEnded", "again", "OnEnded a"}));
}

TEST_F(CinematicPlaybackTest, StatementsThatStopRunsDuringAnUpdateLeaveNoFreedLinkBehind)
{
    struct Case
    {
        const char* what;
        // Which runs the first run's event stops: 0 itself, 1 the next in the ring, 2 the last.
        std::vector<int> stops;
        Log events;
        std::vector<int> survivors;
    };
    const Case kCases[] = {
        {"itself", {0}, {"r00", "r10", "r20"}, {1, 2}},
        {"the next", {1}, {"r00", "r20"}, {0, 2}},
        {"itself and the next", {0, 1}, {"r00", "r20"}, {2}},
        {"all", {1, 2, 0}, {"r00"}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcCinematicInstance* runs[3] = {};
        for (int i = 0; i < 3; ++i) {
            gcCinematic* cinematic = Make(snowtools::Numbered("r", i), {10, 5000});
            runs[i] = Start(cinematic);
        }
        gcCinematicInstance* stopped[3] = {runs[0], runs[1], runs[2]};
        std::vector<bool> results;
        Note(runs[0]->GetCinematic()->GetEvent(0)->m_event, "stop", [&] {
            for (int s : c.stops) {
                results.push_back(stopped[s]->Stop(false));
            }
        });
        Take();
        gcCinematicInstance::UpdateAll(10);
        Log events;
        for (const std::string& entry : Take()) {
            if (entry != "stop") {
                events.push_back(entry);
            }
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(results, std::vector<bool>(c.stops.size(), false));
        std::vector<int> survivors;
        for (int i = 0; i < 3; ++i) {
            for (gcCinematicInstance* r = gcCinematicInstance::s_pFirstActive; r != nullptr;) {
                if (r == runs[i]) {
                    survivors.push_back(i);
                    break;
                }
                r = r->GetNextActive();
                if (r == gcCinematicInstance::s_pFirstActive) {
                    break;
                }
            }
        }
        EXPECT_EQ(survivors, c.survivors);
        // Statements that stop the run being updated: its own update reports it gone.
        while (gcCinematicInstance::s_pFirstActive != nullptr) {
            gcCinematicInstance::s_pFirstActive->Stop(false);
        }
    }

    gcCinematicInstance* run = Start(Make("s", {10, 5000}));
    Note(run->GetCinematic()->GetEvent(0)->m_event, "stop", [&] { run->Stop(true); });
    EXPECT_FALSE(run->Update(10));
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u);
}

// The game's end or ending statements free the cinematic (a restore whose load deletes the region it lives in): the
// run touches nothing of it afterwards, runs no "OnEnded" of it and is deleted once its own code has returned.
TEST_F(CinematicPlaybackTest, GameStatementsThatFreeTheRunsCinematicLeaveTheRunNothingToTouch)
{
    struct Case
    {
        const char* what;
        gcGame::eEvent event;
        // How the run gets to the event.
        std::function<void(gcCinematicInstance*)> drive;
        Log log;
    };
    const Case kCases[] = {
        {"ended, in the update after its last event", gcGame::kEventCinematicEnded,
         [](gcCinematicInstance* run) {
             EXPECT_TRUE(run->Update(600));
             EXPECT_FALSE(run->Update(1));
         },
         Log{"f0", "OnCinematicEnding", "OnCinematicEnded"}},
        {"ended, stopped from outside", gcGame::kEventCinematicEnded,
         [](gcCinematicInstance* run) { EXPECT_FALSE(run->Stop(true)); }, Log{"OnCinematicEnded"}},
        {"ending, inside its update", gcGame::kEventCinematicEnding,
         [](gcCinematicInstance* run) { EXPECT_FALSE(run->Update(400)); }, Log{"f0", "OnCinematicEnding"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcCinematic* cinematic = Make("f", {300});
        gcCinematicInstance* run = Start(cinematic);
        ASSERT_NE(run, nullptr);
        Take();
        gcEvent& event = m_game.GetEvent(c.event);
        bool freed = false;
        Note(event, "free", [&] {
            if (!freed) {
                freed = true;
                delete cinematic;
            }
        });
        c.drive(run);
        EXPECT_TRUE(freed);
        Log log;
        for (const std::string& entry : Take()) {
            if (entry != "free") {
                log.push_back(entry);
            }
        }
        EXPECT_EQ(log, c.log) << "no OnEnded of the freed cinematic";
        EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u) << "the run is deleted once its code returned";
        event.GetStatements().DeleteExpressions();
        Note(event, c.event == gcGame::kEventCinematicEnded ? "OnCinematicEnded" : "OnCinematicEnding");
    }
}

TEST_F(CinematicPlaybackTest, UpdatingAllocatesNothing)
{
    gcCinematicInstance* runs[] = {Start(Make("a", {0, 100, 200, 300, 5000})), Start(Make("b", {50, 1000}))};
    runs[0]->GetCinematic()->GetEvent(1)->m_voiceOver = cHandle(AddVoiceOver(90));
    const unsigned int instances = m_instancePool.GetAllocator()->GetUsedSize();
    const unsigned int data = m_pool.GetAllocator()->GetUsedSize();
    for (int i = 0; i < 20; ++i) {
        gcCinematicInstance::UpdateAll(25);
    }
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), instances);
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), data);
    EXPECT_EQ(runs[0]->GetNextEventIndex(), 4);
}

// ---- Streamed cinematics ----

class StreamedCinematicPlaybackTest : public CinematicPlaybackTest
{
protected:
    void SetUp() override
    {
        CinematicPlaybackTest::SetUp();
        m_map = new (&m_mapPool) gcMap(nullptr);
        for (int slot = 0; slot < gcPlayer::kMaxPlayers; ++slot) {
            m_players[slot] = MakeEntity();
            m_players[slot]->SetFlagsOnOff(gcEntity::kFlagActive | gcEntity::kFlagActivationRequested, 0);
            gcPlayer::s_players[slot].SetEntity(cHandleT<gcEntity>(m_players[slot]));
        }
    }
    void TearDown() override
    {
        for (int slot = 0; slot < gcPlayer::kMaxPlayers; ++slot) {
            gcPlayer::s_players[slot].SetEntity(cHandleT<gcEntity>());
        }
        while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive) {
            instance->Stop(false);
        }
        delete m_streamed;
        delete m_map;
        CinematicPlaybackTest::TearDown();
    }
    // A streamed cinematic whose cinematic has one event per time.
    gcCinematic* MakeStreamed(const std::vector<int>& times)
    {
        m_streamed = new (&m_pool) gcStreamedCinematic(nullptr, false);
        gcCinematic* cinematic = m_streamed->GetCinematic();
        AddEvents(cinematic, "s", times);
        return cinematic;
    }

    cDynamicMemPool m_mapPool{"Map", 0x40000, 0};
    gcMap* m_map = nullptr;
    gcStreamedCinematic* m_streamed = nullptr;
    gcEntity* m_players[gcPlayer::kMaxPlayers] = {};
};

TEST_F(StreamedCinematicPlaybackTest, AFullScreenRunTakesOverThePlayersAndTellsThePeersAtItsEnd)
{
    for (bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen);
        const unsigned int running = gcMap::kCinematicInProgress | gcMap::kCinematicLoadStarted;
        m_map->SetStateFlags(running | (fullScreen ? static_cast<unsigned int>(gcMap::kCinematicFullScreen) : 0u));
        gcCinematicInstance* run = Start(MakeStreamed({10}), cHandle(), 1.0f);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(m_streamed->GetInstance(), run);
        EXPECT_EQ(Take(), Log{"OnStreamedCinematicStarted"});
        EXPECT_EQ((m_map->GetStateFlags() & gcMap::kFullScreenCinematicShowing) != 0, fullScreen);
        EXPECT_TRUE(m_players[0]->IsActive()) << "the local player's slot is left alone";
        for (int slot = 1; slot < gcPlayer::kMaxPlayers; ++slot) {
            EXPECT_EQ(m_players[slot]->IsActive(), !fullScreen) << slot;
        }

        eInputJoystick::s_state[0].m_idleTime = 500;
        platform::ClearCallRecord();
        EXPECT_FALSE(run->Stop(true));
        EXPECT_EQ(Take(), (Log{"OnStreamedCinematicEnded", "OnEnded s"}));
        EXPECT_EQ(m_map->GetStateFlags() & (running | gcMap::kFullScreenCinematicShowing), 0u);
        const std::vector<std::string> told =
            fullScreen ? std::vector<std::string>{"gcNetGame::SendToAll(30)", "gcNetGame::SendToAll(13)",
                                                  "gcEntity::OnFullscreenCinematicEnded"}
                       : std::vector<std::string>{};
        std::vector<std::string> calls;
        for (const std::string& call : platform::GetCallRecord()) {
            if (call.rfind("gcNetGame::SendToAll", 0) == 0 || call == "gcEntity::OnFullscreenCinematicEnded") {
                calls.push_back(call);
            }
        }
        EXPECT_EQ(calls, told);
        EXPECT_EQ(static_cast<int>(eInputJoystick::GetIdleTime(0)), 0) << "both reset the idle time";
        EXPECT_TRUE(m_streamed->GetNeedsDelete());
        EXPECT_EQ(m_streamed->GetInstance(), nullptr);
        delete m_streamed;
        m_streamed = nullptr;
        for (gcEntity* player : m_players) {
            player->SetFlagsOnOff(gcEntity::kFlagActive | gcEntity::kFlagActivationRequested, 0);
        }
    }
}

TEST_F(StreamedCinematicPlaybackTest, ARunThatGoesOnToAChainedCinematicLeavesItsPackage)
{
    gcCinematic* next = Make("n", {10});
    gcCinematicInstance* run = Start(MakeStreamed({10}));
    ASSERT_EQ(m_streamed->GetInstance(), run);
    run->m_chainedCinematic = cHandle(next);
    EXPECT_TRUE(run->Stop(true));
    EXPECT_EQ(run->GetCinematic(), next);
    // The package's own run is over. Were the package still to name the instance, nothing would clear
    // that once the successor ends, since the instance no longer plays the package's cinematic.
    EXPECT_EQ(m_streamed->GetInstance(), nullptr);
    EXPECT_TRUE(m_streamed->GetNeedsDelete());
    delete m_streamed;
    m_streamed = nullptr;
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, run);
    Take();
    EXPECT_EQ(RunOut(run, 100).back(), (Log{"OnCinematicEnded", "OnEnded n"}));
}

// ---- The save record ----

TEST_F(StreamedCinematicPlaybackTest, TheSaveRecordHoldsTheOrdinaryRunsAndRestoresThemInPlaceOfThePlaying)
{
    gcEntity* initiator = MakeEntity();
    gcCinematic* a = Make("a", {50, 150, 400});
    gcCinematic* b = Make("b", {300, 700});
    gcCinematic* gone = Make("g", {10});
    gcCinematicInstance* runA = Start(a, cHandle(initiator), 0.25f);
    gcCinematicInstance* runS = Start(MakeStreamed({5000}));
    Start(b);
    gcCinematicInstance::UpdateAll(200);
    runA->m_chainedCinematic = cHandle(b);
    runA->m_fChainedParam = 3.0f;

    // Three runs, one streamed: two records, then a 0 bit.
    {
        unsigned char buffer[256] = {};
        cOutStream out(buffer, sizeof(buffer));
        gcReplicationVisitor writer(&out);
        gcCinematicInstance::MemCardReplicate(writer);
        cInStream in(buffer, out.GetByteSize());
        for (const gcCinematic* expected : {a, b}) {
            unsigned int marker = 0;
            in.Read(marker, 1, false);
            ASSERT_EQ(marker, 1u);
            cHandle handle;
            handle.Read(in);
            EXPECT_EQ(handle.Get(), expected);
            handle.Read(in);
            EXPECT_EQ(handle.Get(), expected == a ? initiator : nullptr);
            float value = 0.0f;
            in.Read(value, true);
            cTimeValue time;
            time.Read(in);
            EXPECT_EQ(static_cast<int>(time), 200);
            time.Read(in);
            int index = 0;
            in.Read(index, 32, true);
            handle.Read(in);
            EXPECT_EQ(handle.Get(), expected == a ? b : nullptr);
            handle.Read(in);
            in.Read(value, true);
        }
        unsigned int end = 1;
        in.Read(end, 1, false);
        EXPECT_EQ(end, 0u);
        EXPECT_EQ(in.GetPosition(), out.GetPosition());
    }

    // A fourth run is saved too, but its cinematic is gone before the restore.
    Start(gone);
    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(&out);
    gcCinematicInstance::MemCardReplicate(writer);
    const int written = out.GetPosition();
    delete gone;

    // What plays now gives way; the streamed run stays.
    gcCinematicInstance* later = Start(a);
    later->m_chainedCinematic = cHandle(b);
    Take();
    cInStream in(buffer, out.GetByteSize());
    gcReplicationVisitor reader(&in);
    gcCinematicInstance::MemCardReplicate(reader);
    EXPECT_EQ(in.GetPosition(), written) << "the record of the cinematic that is gone was read past";
    // Each is stopped once, without notifications; the two with a successor go on with it and keep playing.
    EXPECT_EQ(Take(), (Log{"OnCinematicStarted", "OnCinematicStarted"}));
    EXPECT_EQ(m_streamed->GetInstance(), runS);

    std::vector<gcCinematicInstance*> runs;
    for (gcCinematicInstance* r = gcCinematicInstance::s_pFirstActive; r != nullptr;) {
        runs.push_back(r);
        r = r->GetNextActive();
        if (r == gcCinematicInstance::s_pFirstActive) {
            break;
        }
    }
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], runS);
    for (const gcCinematicInstance* successor : {runs[1], runs[2]}) {
        EXPECT_EQ(successor->GetCinematic(), b);
        EXPECT_EQ(successor->GetNextEventIndex(), 0);
    }
    EXPECT_EQ(runs[1], runA);
    EXPECT_EQ(runs[2], later);
    const gcCinematicInstance* restoredA = runs[3];
    const gcCinematicInstance* restoredB = runs[4];
    EXPECT_EQ(restoredA->GetCinematic(), a);
    EXPECT_EQ(restoredA->GetInitiator().Get(), initiator);
    EXPECT_EQ(restoredA->GetParam(), 0.25f);
    EXPECT_EQ(static_cast<int>(restoredA->m_playTime), 200);
    EXPECT_EQ(restoredA->GetNextEventIndex(), 2);
    EXPECT_EQ(restoredA->m_chainedCinematic.Get(), b);
    EXPECT_EQ(restoredA->m_fChainedParam, 3.0f);
    // The line of event 1 shows again: it lasts until event 2.
    EXPECT_EQ(static_cast<int>(restoredA->GetLineEndTime()), 400);
    EXPECT_EQ(restoredB->GetCinematic(), b);
    EXPECT_EQ(restoredB->GetNextEventIndex(), 0);
    // Saved before its first event: the line of event 0 shows, until event 1.
    EXPECT_EQ(static_cast<int>(restoredB->GetLineEndTime()), 700);
}

TEST_F(CinematicPlaybackTest, ARestoredNextEventOutsideTheEventsReplaysNoLine)
{
    gcCinematic* a = Make("a", {50, 150, 400});
    struct Case
    {
        int next;
        int restoredNext;
        int lineEnd;
    };
    // The line end as saved (77) stays where no line can be replayed.
    const Case kCases[] = {{9, 9, 77}, {4, 4, 77}, {3, 3, 100}, {-4, 0, 150}, {INT_MIN, 0, 150}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.next);
        unsigned char buffer[128] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.Write(1u, 1, false);
        cHandle(a).Write(out);
        cHandle().Write(out);
        out.Write(0.0f, true);
        cTimeValue(100).Write(out);
        cTimeValue(77).Write(out);
        out.Write(c.next, 32, true);
        cHandle().Write(out);
        cHandle().Write(out);
        out.Write(0.0f, true);
        out.Write(0u, 1, false);
        cInStream in(buffer, out.GetByteSize());
        gcReplicationVisitor reader(&in);
        gcCinematicInstance::MemCardReplicate(reader);
        gcCinematicInstance* run = gcCinematicInstance::s_pFirstActive;
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->GetNextEventIndex(), c.restoredNext);
        EXPECT_EQ(static_cast<int>(run->GetLineEndTime()), c.lineEnd);
        Take();
        if (c.restoredNext >= 3) {
            // Past its events and its line: the next update ends it.
            EXPECT_FALSE(run->Update(1));
        } else {
            run->Stop(false);
        }
    }
}

} // namespace
