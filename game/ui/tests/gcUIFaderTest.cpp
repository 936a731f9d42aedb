// The fader: its level over a fade up or down, the wait before a fade down, the end of each, and the event
// run once at the end.

#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/managers/gcUIFader.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What one run of the fader's event saw.
struct Run
{
    // First object of the event's parameters, null when the initiator no longer exists at the end
    // of the fade.
    cBase* initiator;
    float value;
};
// Filled by tRecord and emptied in SetUp, since it outlives the fixture of a single test.
std::vector<Run> s_runs;

// A statement that records instead of acting. The current parameters and stack data belong to the
// event being run, so Evaluate copies the two values out at once for the test to look at later.
class tRecord : public gcAction
{
public:
    explicit tRecord(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        s_runs.push_back({gcEvent::GetCurParams()->pObject[0], gcEvent::GetCurStackData()->fArg[0]});
        return 1.0f;
    }
};

class gcUIFaderTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_savedUpdateTime = eConfigBase::s_updateTime;
        // The fader takes two of these frames off the duration, so the global is pinned to the
        // step used by the tests and put back in TearDown. With another value the expected fade
        // times would not hold.
        eConfigBase::s_updateTime = kFrame;
        gcEvent::s_nEnableEvents = 1;
        // The event needs a statement, because the fader does not keep one that has nothing to
        // run.
        m_event.GetStatements().Append(new tRecord(&m_event));
        s_runs.clear();
    }
    void TearDown() override
    {
        eConfigBase::s_updateTime = m_savedUpdateTime;
        gcEvent::s_nEnableEvents = 1;
        UITest::TearDown();
    }
    // Updates by one frame; the level afterwards.
    float Step(gcUIFader& fader)
    {
        // One call is one frame of 20, so a duration of 100 is used up after five calls, plus one
        // more if the fade waits first.
        fader.Update(kFrame);
        return fader.m_level;
    }

    static constexpr int kFrame = 20;
    cTimeValue m_savedUpdateTime;
    gcEvent m_event{nullptr, "OnFaded"};
};

TEST_F(gcUIFaderTest, TheFadeTimeLeavesTwoFramesAndAShortFadeJumpsAtItsEnd)
{
    struct Case
    {
        int duration;
        int fadeTime;
    };
    // The fade time is the duration less two frames of 20, and not below 0: 600 gives 560, 41
    // gives 1, and 40 or less gives 0. Zero and negative durations are included because they must
    // still end in a normal way.
    for (const Case& c : {Case{600, 560}, Case{41, 1}, Case{40, 0}, Case{25, 0}, Case{0, 0}, Case{-30, 0}}) {
        SCOPED_TRACE(c.duration);
        gcUIFader fader;
        fader.Fade(true, true, cHandleT<eMaterial>(), 0.0f, c.duration, nullptr, cHandle(), 0.0f);
        EXPECT_EQ(static_cast<int>(fader.m_fadeTime), c.fadeTime);
        EXPECT_TRUE(fader.IsActive());
        if (c.fadeTime != 0) {
            continue;
        }
        // No fade time: the level stands until the time is used up, then jumps.
        for (int t = kFrame; t < c.duration; t += kFrame) {
            // For 25 this runs once, at 20, and the next update passes the end and jumps. For 0
            // and -30 it does not run at all, so the very first update jumps.
            EXPECT_EQ(Step(fader), 0.0f) << t;
        }
        EXPECT_EQ(Step(fader), 1.0f);
    }
}

TEST_F(gcUIFaderTest, AFadeUpRisesByTheStepAndStaysActiveAtFull)
{
    gcUIFader fader;
    fader.Fade(true, true, cHandleT<eMaterial>(), 12.0f, 100, nullptr, cHandle(), 0.0f);
    EXPECT_EQ(fader.m_fadeTime, cTimeValue(60));
    EXPECT_EQ(fader.m_size, 12.0f);
    EXPECT_FLOAT_EQ(Step(fader), 20.0f / 60.0f);
    EXPECT_FLOAT_EQ(Step(fader), 40.0f / 60.0f);
    EXPECT_FLOAT_EQ(Step(fader), 1.0f);
    EXPECT_FLOAT_EQ(Step(fader), 1.0f);
    // The earlier steps add thirds and are compared with a float tolerance. This fifth update uses
    // up the 100, and from here the level must be exactly 1.
    EXPECT_EQ(Step(fader), 1.0f) << "the time is up";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Step(fader), 1.0f);
    }
    EXPECT_TRUE(fader.IsActive()) << "the overlay stays drawn at full level";
    // A restart from full begins at 0; without one the level goes on from where it is.
    fader.Fade(false, false, cHandleT<eMaterial>(), 0.0f, 100, nullptr, cHandle(), 0.0f);
    EXPECT_EQ(fader.m_level, 1.0f);
}

// The restart puts the level at 1 and costs one extra update, so a duration of 100 takes six
// updates of 20 instead of five. The level reaches 0 on the fourth, but the fader stays active
// until the remaining two frames have passed.
TEST_F(gcUIFaderTest, AFadeDownWithRestartHoldsFullForOneUpdateThenFallsAndStops)
{
    gcUIFader fader;
    fader.Fade(false, true, cHandleT<eMaterial>(), 0.0f, 100, nullptr, cHandle(), 0.0f);
    EXPECT_EQ(fader.m_level, 1.0f);
    EXPECT_EQ(Step(fader), 1.0f);
    EXPECT_EQ(fader.m_remainingTime, cTimeValue(100)) << "the wait does not count";
    EXPECT_FLOAT_EQ(Step(fader), 1.0f - 20.0f / 60.0f);
    EXPECT_FLOAT_EQ(Step(fader), 1.0f - 40.0f / 60.0f);
    EXPECT_FLOAT_EQ(Step(fader), 0.0f);
    EXPECT_TRUE(fader.IsActive());
    EXPECT_FLOAT_EQ(Step(fader), 0.0f);
    EXPECT_EQ(Step(fader), 0.0f);
    EXPECT_FALSE(fader.IsActive()) << "only a fade down ends the drawing";
    EXPECT_EQ(Step(fader), 0.0f);
}

TEST_F(gcUIFaderTest, TheEventRunsOnceWithItsInitiatorAndValue)
{
    gcUIDialog* initiator = MakeDialog("Initiator");
    gcUIFader fader;
    fader.Fade(true, true, cHandleT<eMaterial>(), 0.0f, 40, &m_event, cHandle(initiator), 2.5f);
    EXPECT_EQ(fader.m_pEvent, &m_event);
    // The duration of 40 takes two updates, so the event must not have run after the first.
    Step(fader);
    EXPECT_TRUE(s_runs.empty());
    Step(fader);
    ASSERT_EQ(s_runs.size(), 1u);
    EXPECT_EQ(s_runs[0].initiator, initiator);
    EXPECT_EQ(s_runs[0].value, 2.5f);
    // The fader lets go of the event when it runs it, which is what keeps later updates from
    // running it again.
    EXPECT_EQ(fader.m_pEvent, nullptr);
    Step(fader);
    EXPECT_EQ(s_runs.size(), 1u) << "once";

    // A stale initiator runs it with no first object.
    fader.Fade(false, true, cHandleT<eMaterial>(), 0.0f, 20, &m_event, cHandle(initiator), 1.0f);
    // Destroyed between the start and the end of the fade. The fader holds a handle and not a
    // pointer, so the event still runs, with null as its first object.
    Destroy(initiator);
    Step(fader);
    // A restarted fade down waits for one update first, so even a duration of 20 needs two.
    Step(fader);
    ASSERT_EQ(s_runs.size(), 2u);
    EXPECT_EQ(s_runs[1].initiator, nullptr);
}

TEST_F(gcUIFaderTest, EventsWithoutStatementsOrWhileEventsAreOffAreDropped)
{
    gcEvent empty(nullptr, "OnFaded");
    gcUIFader fader;
    // The statement check happens when the fade starts, before any update.
    fader.Fade(true, true, cHandleT<eMaterial>(), 0.0f, 20, &empty, cHandle(), 0.0f);
    EXPECT_EQ(fader.m_pEvent, nullptr) << "nothing to run is not kept";

    fader.Fade(true, true, cHandleT<eMaterial>(), 0.0f, 20, &m_event, cHandle(), 0.0f);
    // Events are off only for the single update that ends this fade of 20. The event is given up
    // at that moment, and turning events on again does not bring it back.
    gcEvent::s_nEnableEvents = 0;
    Step(fader);
    gcEvent::s_nEnableEvents = 1;
    EXPECT_EQ(fader.m_pEvent, nullptr);
    EXPECT_TRUE(s_runs.empty());
    Step(fader);
    EXPECT_TRUE(s_runs.empty()) << "dropped, not kept for later";
}

TEST_F(gcUIFaderTest, ResetStopsTheFadeAndKeepsMaterialSizeInitiatorAndValue)
{
    gcUIDialog* initiator = MakeDialog("Initiator");
    gcUIFader fader;
    fader.Fade(true, false, cHandleT<eMaterial>(), 30.0f, 300, &m_event, cHandle(initiator), 4.0f);
    Step(fader);
    fader.Reset();
    EXPECT_EQ(fader.m_nFlags, 0u);
    EXPECT_EQ(fader.m_level, 0.0f);
    EXPECT_EQ(fader.m_remainingTime, cTimeValue(0));
    // Not the 260 that a duration of 300 gave: Reset writes its own value of 600 here.
    EXPECT_EQ(fader.m_fadeTime, cTimeValue(600));
    EXPECT_EQ(fader.m_pEvent, nullptr);
    EXPECT_EQ(fader.m_size, 30.0f);
    EXPECT_EQ(fader.m_initiator.Get(), initiator);
    EXPECT_EQ(fader.m_value, 4.0f);
    // With the remaining time at 0 and the event gone, an update after Reset must not count as the
    // end of a fade.
    Step(fader);
    EXPECT_TRUE(s_runs.empty());
}

} // namespace
