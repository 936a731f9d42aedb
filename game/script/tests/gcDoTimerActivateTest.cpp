/*
 * Runs gcDoTimerActivate statements on real timers and checks the result, the running state, the
 * elapsed time and the timer events that were logged. The statement finds its timer through the
 * running event's initiator, so a test puts the timer in run.params.pObject[0] before it calls
 * Run. The network flags, the list of active timers and the log are static, so the tests set them
 * before use and put the flags back afterwards.
 */
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/content/gcTimer.h"
#include "game/core/gcMap.h"
#include "game/script/flow/gcDoTimerActivate.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "game/script/tests/TableTestSupport.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/FlowWriter.h"

#include <gtest/gtest.h>

namespace sw = snowtools;

class gcDoTimerActivateTest : public TableTest
{
protected:
    void TearDown() override
    {
        // The flags are static, so a test that stopped halfway would otherwise leave the next one
        // in a network game.
        gcNetGame::s_nFlags = 0;
        for (gcTimer* timer : m_timers) {
            delete timer;
        }
        // The timers were allocated in m_pool, which belongs to a base fixture, so they are
        // deleted before the base teardown.
        TableTest::TearDown();
    }

    // A managed timer, deleted at the end of the test, whose "OnStarted" notes tag 1 and "OnStopped" tag 2.
    gcTimer* MakeTimer()
    {
        auto* timer = new (&m_pool.pool) gcTimer(nullptr);
        EXPECT_TRUE(cManager::Add(timer));
        timer->OnStarted = *Event({tWrite::Record(1)});
        timer->OnStopped = *Event({tWrite::Record(2)});
        // Far above the elapsed values of 50 and 30 that the tests set, so the timer is never near
        // its end.
        timer->duration = cTimeValue(6000);
        m_timers.push_back(timer);
        return timer;
    }

    // Reads the statement naming the running event's initiator and evaluates it.
    float Run(uint8_t start, uint8_t reset)
    {
        auto* statement = Read<gcDoTimerActivate>(sw::TimerActivateObject(sw::TimerSelector(1), start, reset));
        EXPECT_NE(statement, nullptr);
        // The statement returns 1.0 or 0.0 in these tests, so -1.0 marks a record that was not
        // read.
        return statement != nullptr ? statement->Evaluate() : -1.0f;
    }

    std::vector<gcTimer*> m_timers;
};

TEST_F(gcDoTimerActivateTest, StartsResetsAndStopsTheNamedTimer)
{
    tRun run;
    gcTimer* timer = MakeTimer();
    run.params.pObject[0] = timer;
    struct Case
    {
        const char* what;
        bool runningBefore;
        uint8_t start;
        uint8_t reset;
        bool running;
        int elapsed;
        // The tags expected from the timer's events: 1 for a start, 2 for a stop, and empty when
        // the running state did not change.
        std::vector<unsigned int> log;
    };
    const Case cases[] = {
        {"start keeps the elapsed time", false, 1, 0, true, 50, {1}},
        {"any byte is true", false, 2, 0, true, 50, {1}},
        {"start with reset zeroes it", false, 1, 1, true, 0, {1}},
        {"reset on a running timer starts nothing again", true, 1, 1, true, 0, {}},
        {"stop", true, 0, 0, false, 50, {2}},
        {"stop ignores reset", true, 0, 1, false, 50, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setup runs in this order because Activate may log tags itself: the state first, then
        // the elapsed time, and the log is cleared last so that it holds only what the statement
        // caused.
        timer->Activate(c.runningBefore, false);
        ASSERT_EQ(timer->IsRunning(), c.runningBefore);
        timer->elapsed = cTimeValue(50);
        tRecord::s_log.clear();
        EXPECT_EQ(Run(c.start, c.reset), 1.0f);
        EXPECT_EQ(timer->IsRunning(), c.running);
        EXPECT_EQ(static_cast<int>(timer->elapsed), c.elapsed);
        EXPECT_EQ(tRecord::s_log, c.log);
    }

    // No timer, or an object of another class: 0.0.
    run.params.pObject[0] = nullptr;
    EXPECT_EQ(Run(1, 1), 0.0f);
    tThing thing(nullptr);
    run.params.pObject[0] = &thing;
    EXPECT_EQ(Run(1, 1), 0.0f);
    // thing is destroyed before run, being declared after it, so the slot is emptied while the
    // pointer is still good.
    run.params.pObject[0] = nullptr;
}

TEST_F(gcDoTimerActivateTest, AFullActiveListLeavesTheTimerIdleButSucceeds)
{
    tRun run;
    std::vector<gcTimer*> others;
    for (int i = 0; i < gcTimer::kMaxActiveTimers; ++i) {
        // These timers are not in m_timers, so this test has to delete them itself.
        others.push_back(new (&m_pool.pool) gcTimer(nullptr));
        others.back()->Activate(true, false);
    }
    // Holds only if no timer was active before the loop; otherwise the list would have filled up
    // early.
    ASSERT_EQ(gcTimer::s_nActiveTimers, gcTimer::kMaxActiveTimers);
    gcTimer* timer = MakeTimer();
    run.params.pObject[0] = timer;
    // The result tells that a timer was found, not that it now runs.
    EXPECT_EQ(Run(1, 0), 1.0f);
    EXPECT_FALSE(timer->IsRunning());
    // Takes the timers off the active list before they are deleted.
    gcTimer::DeactivateAll(&m_pool.pool);
    for (gcTimer* other : others) {
        delete other;
    }
}

TEST_F(gcDoTimerActivateTest, AClientStartsTimersOnlyDuringAFullScreenCinematic)
{
    tRun run;
    gcTimer* timer = MakeTimer();
    run.params.pObject[0] = timer;
    cDynamicMemPool mapPool("Map", 0x40000, 0);
    auto* map = new (&mapPool) gcMap(nullptr);
    struct Case
    {
        const char* what;
        unsigned int net;
        unsigned int mapFlags;
        float result;
    };
    const Case cases[] = {
        {"offline", 0, 0, 1.0f},
        {"host", gcNetGame::kFlagActive | gcNetGame::kFlagServer, 0, 1.0f},
        {"client", gcNetGame::kFlagActive | gcNetGame::kFlagClient, 0, 0.0f},
        {"client in a cinematic", gcNetGame::kFlagActive | gcNetGame::kFlagClient,
         gcMap::kCinematicFullScreen | gcMap::kCinematicLoadStarted, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left the timer running, which would hide a refused start.
        timer->Activate(false, false);
        map->SetStateFlags(c.mapFlags);
        gcNetGame::s_nFlags = c.net;
        EXPECT_EQ(Run(1, 0), c.result);
        EXPECT_EQ(timer->IsRunning(), c.result == 1.0f);
    }
    gcNetGame::s_nFlags = 0;
    timer->Activate(false, false);
    // The map was made in mapPool, a local, so it must go before the pool does.
    delete map;
}

TEST_F(gcDoTimerActivateTest, RecordFrameCopiesAndVisits)
{
    tRun run;
    const auto fields = [](sw::ChunkFileWriter& w) {
        sw::WriteObjectSelector(w, sw::TimerSelector(1));
        // The bytes follow the selector in the order start, reset.
        w.U8(0);
        w.U8(1);
    };
    ExpectFrameRefusals(sw::kTimerActivateTypeId, 1, sw::ScriptBase::kAction, fields);
    ExpectDisabledFlag(sw::kTimerActivateTypeId, 1, fields);

    gcTimer* timer = MakeTimer();
    run.params.pObject[0] = timer;
    const gcDoTimerActivate fresh(nullptr);
    // A new statement starts without reset. The copy check below therefore reads the record with
    // reset set, a value the copy can't have by default.
    EXPECT_TRUE(fresh.m_bStart);
    EXPECT_FALSE(fresh.m_bReset);

    auto* statement = Read<gcDoTimerActivate>(sw::TimerActivateObject(sw::TimerSelector(1), 1, 1));
    ASSERT_NE(statement, nullptr);
    ExpectCopyOutlivesSource(statement, [timer](cBase* copy) {
        auto* statementCopy = static_cast<gcDoTimerActivate*>(copy);
        EXPECT_TRUE(statementCopy->m_bReset);
        timer->elapsed = cTimeValue(30);
        EXPECT_EQ(statementCopy->Evaluate(), 1.0f);
        EXPECT_EQ(static_cast<int>(timer->elapsed), 0);
        // Stops the timer so that it does not stay on the static active list.
        timer->Activate(false, false);
    });
}
