/*
 * Drives timers through starting, stepping, stopping, copying and loading, and checks which events
 * they raise and how the shared list of active timers changes. Make hangs one noting statement on
 * each of a timer's four events; when an event runs, the statement appends to a static vector, and
 * Take empties that vector for comparison. A static hook lets a test act from inside an event. A
 * stopped timer keeps its place in the list until a later pass compacts it, so several tests end
 * with one more UpdateAll. The notes, the hook and the list are static and outlive a single test
 * unless emptied.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "game/core/tests/EventNoteTest.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/gcGameGroups.h"
#include "game/core/content/gcTimer.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "tools/testsupport/EntityWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A statement that notes the event it runs in, the run's first two arguments and the timer's
// elapsed time.
class tTimerNote : public gcAction
{
    SNOW_TYPE(tTimerNote)
public:
    struct Note
    {
        std::string event;
        float arg0;
        float arg1;
        int elapsed;
        // The floats are compared exactly, so expected times have to come out to the same bits as
        // those the timer passes to its events.
        bool operator==(const Note&) const = default;
    };
    explicit tTimerNote(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    // Everything is taken from the script stack's current item, so this works only while an event
    // is running, and only for events whose first object parameter is a gcTimer, as the cast is
    // unchecked.
    float Evaluate() const override
    {
        const gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
        const auto* timer = static_cast<const gcTimer*>(item->pParams->pObject[0]);
        s_notes.push_back({item->pEvent->GetName(), item->pStackData->fArg[0], item->pStackData->fArg[1],
                           static_cast<int>(timer->elapsed)});
        // Runs after the note is stored, so events raised by the hook are noted behind the one
        // that caused them: a restart inside OnStopped gives OnStopped, then OnStarted.
        if (s_hook) {
            s_hook(timer, item->pEvent->GetName());
        }
        return 1.0f;
    }
    static void Forget()
    {
        s_notes.clear();
        s_hook = nullptr;
    }
    static std::vector<Note> s_notes;
    static std::function<void(const gcTimer*, const std::string&)> s_hook;
};
// The record tests pass the same 728 to WriteNotingEvent, so the two numbers have to change
// together.
SNOW_DEFINE_TYPE(tTimerNote, gcAction, 728)
std::vector<tTimerNote::Note> tTimerNote::s_notes;
std::function<void(const gcTimer*, const std::string&)> tTimerNote::s_hook;

namespace {

using Note = tTimerNote::Note;
constexpr float kTick = 1.0f / 600.0f;

// Multiplies by the tick length instead of dividing by 600, because a division can round to a
// different last bit and the notes are compared exactly. Ten ticks give about 0.0167.
float Sec(int ticks)
{
    return static_cast<float>(ticks) * kTick;
}

class gcTimerTest : public EventNoteTest<tTimerNote>
{
protected:
    void TearDown() override
    {
        // The timers go before the count is checked, since destroying a listed timer is what takes
        // it out of the list.
        m_timers.clear();
        // A hook captures locals of the test body by reference, so it must not stay set for the
        // next test.
        tTimerNote::s_hook = nullptr;
        EXPECT_EQ(gcTimer::s_nActiveTimers, 0) << "a destroyed timer stayed listed";
    }

    // A timer whose four events note themselves.
    gcTimer* Make(int duration, unsigned int flags = 0, cMemPool* pool = nullptr)
    {
        // The pool matters beyond allocation: DeactivateAll picks the timers it stops by their
        // pool. Null selects the fixture's own.
        auto* timer = static_cast<gcTimer*>(gcTimer::New(pool != nullptr ? pool : &m_pool, nullptr));
        timer->duration = duration;
        timer->nFlags = flags;
        for (gcEvent* e : {&timer->OnStarted, &timer->OnUpdated, &timer->OnStopped, &timer->OnCompleted}) {
            e->GetStatements().Append(new tTimerNote(e));
        }
        // The fixture owns the timer; the raw pointer handed back is good until its entry in
        // m_timers is reset or cleared.
        m_timers.emplace_back(timer);
        return timer;
    }
    // Swapping leaves the shared vector empty, so a result covers only what happened since the
    // previous call. Tests also call it just to throw away the notes of their set-up.
    std::vector<Note> Take()
    {
        std::vector<Note> notes;
        notes.swap(tTimerNote::s_notes);
        return notes;
    }

    cDynamicMemPool m_pool{"Timers", 0x40000, 0};
    // Declared after m_pool, so that timers still held are destroyed before the pool they were
    // allocated from.
    std::vector<std::unique_ptr<gcTimer>> m_timers;
};

TEST_F(gcTimerTest, ARepeatingTimerStartsOverAndDropsTheExtraTicks)
{
    gcTimer* timer = Make(10, gcTimer::kRepeat);
    timer->Activate(true, true);
    EXPECT_EQ(Take(), (std::vector<Note>{{"OnStarted", 0.0f, Sec(10), 0}}));
    // Elapsed goes 4, 8, then 12, which is past 10: the timer completes and restarts at 0, not at
    // 2. The fourth step therefore ends at 4. No OnStopped is raised on the way, as a repeating
    // timer never stops here.
    for (int i = 0; i < 4; ++i) {
        gcTimer::UpdateAll(4);
    }
    EXPECT_EQ(Take(), (std::vector<Note>{{"OnUpdated", Sec(4), Sec(10), 4},
                                         {"OnUpdated", Sec(8), Sec(10), 8},
                                         {"OnCompleted", 0.0f, Sec(10), 0},
                                         {"OnUpdated", Sec(4), Sec(10), 4}}));
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(gcTimer::s_nActiveTimers, 1);
    EXPECT_EQ(Sec(4), static_cast<float>(4) * 0.0016666667f);
}

TEST_F(gcTimerTest, AOneShotTimerStopsThenCompletesAndLeavesTheList)
{
    gcTimer* timer = Make(10);
    timer->Activate(true, false);
    // Ten of ten ticks is still within the duration, so the timer runs on and only the next tick
    // ends it.
    gcTimer::UpdateAll(10);
    gcTimer::UpdateAll(0); // nothing at all, not even a compaction of a running timer
    ASSERT_EQ(gcTimer::s_nActiveTimers, 1);
    Take();
    gcTimer::UpdateAll(1);
    // OnStopped carries two zeros, while OnCompleted carries zero and the duration. Elapsed stays
    // at 11, as nothing resets a timer that does not repeat.
    EXPECT_EQ(Take(), (std::vector<Note>{{"OnStopped", 0.0f, 0.0f, 11}, {"OnCompleted", 0.0f, Sec(10), 11}}));
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_FALSE(timer->IsListed());
    EXPECT_EQ(gcTimer::s_nActiveTimers, 0);

    // Started again without a reset: the old elapsed time, and the next step completes it.
    timer->Activate(true, false);
    // Update steps this one timer without the pass over the list. The zero step leaves no note,
    // then 11 + 1 = 12 exceeds 10 and completes it.
    timer->Update(0);
    timer->Update(1);
    EXPECT_EQ(Take(), (std::vector<Note>{{"OnStarted", Sec(11), Sec(10), 11},
                                         {"OnStopped", 0.0f, 0.0f, 12},
                                         {"OnCompleted", 0.0f, Sec(10), 12}}));
    // Update stopped the timer but did not compact the list; this pass does.
    gcTimer::UpdateAll(1);
}

TEST_F(gcTimerTest, UpdateBoundaries)
{
    struct Case
    {
        int duration;
        int elapsed;
        int step;
        std::vector<std::string> events;
    };
    const Case kCases[] = {
        {10, 20, 0, {}},                           // a zero step raises nothing past the duration
        {10, 6, 4, {"OnUpdated"}},                 // reaching the duration exactly is still within it
        {10, 10, 1, {"OnStopped", "OnCompleted"}}, // the first tick beyond completes
        {0, 0, 1, {"OnStopped", "OnCompleted"}},   // duration 0: the first positive step completes
        {10, -5, 3, {"OnUpdated"}},                // signed comparison
    };
    for (const Case& c : kCases) {
        // The sum tells the cases apart in a failure message: duration 10 with elapsed 6 shows as
        // 10006, and with elapsed -5 as 9995.
        SCOPED_TRACE(c.duration * 1000 + c.elapsed);
        gcTimer* timer = Make(c.duration);
        timer->Activate(true, false);
        // Set after the start, so that each case begins at its own elapsed time whatever Activate
        // did.
        timer->elapsed = c.elapsed;
        Take();
        // For the last case -5 + 3 = -2 is below 10, where an unsigned comparison would see a huge
        // number and complete the timer.
        timer->Update(c.step);
        std::vector<std::string> events;
        for (const Note& n : Take()) {
            events.push_back(n.event);
        }
        EXPECT_EQ(events, c.events);
        // The step is added even when it completes the timer: 10 + 1 leaves 11.
        EXPECT_EQ(static_cast<int>(timer->elapsed), c.elapsed + c.step);
        // Cases that only updated are still running and would keep their place in the list through
        // the pass below.
        timer->Activate(false, false);
    }
    gcTimer::UpdateAll(0);
    EXPECT_EQ(gcTimer::s_nActiveTimers, 0);
}

TEST_F(gcTimerTest, StartingAndStoppingTwice)
{
    gcTimer* timer = Make(100);
    timer->Activate(false, true); // not running: nothing
    timer->Activate(true, false);
    // A value other than zero makes the reset by the second start visible.
    timer->elapsed = 50;
    Take();
    timer->Activate(true, true); // running: only the reset
    EXPECT_EQ(static_cast<int>(timer->elapsed), 0);
    EXPECT_TRUE(Take().empty());

    // Stopped and started again before a compaction: listed once.
    timer->elapsed = 7;
    timer->Activate(false, false);
    timer->Activate(false, false);
    timer->Activate(true, false);
    EXPECT_EQ(Take(), (std::vector<Note>{{"OnStopped", 0.0f, 0.0f, 7}, {"OnStarted", Sec(7), Sec(100), 7}}));
    // The stopped timer still held its slot, so starting it again must reuse that slot; a second
    // entry would have it updated twice in each pass.
    EXPECT_EQ(gcTimer::s_nActiveTimers, 1);
    gcTimer::UpdateAll(1);
    EXPECT_EQ(gcTimer::s_nActiveTimers, 1);
    timer->Activate(false, false);
    gcTimer::UpdateAll(1);
}

// OnStopped runs once the timer has stopped: a script there that stops the timer again raises
// nothing more, and one that starts it again keeps it running, whether a script or the timer's own
// completion stopped it. A timer whose region leaves the world stays stopped all the same.
TEST_F(gcTimerTest, OnStoppedSeesTheTimerStopped)
{
    // The ways a timer gets stopped: by a direct call, by passing its duration in a pass, or by
    // DeactivateAll on its pool.
    enum How
    {
        kStop,
        kRunOut,
        kRegionLeaves,
    };
    struct Case
    {
        const char* what;
        How how;
        bool restart; // what OnStopped does: start the timer again (with a reset), or stop it
        std::vector<std::string> events;
        bool running;
    };
    const Case kCases[] = {
        {"stopped, stops again", kStop, false, {"OnStopped"}, false},
        {"stopped, starts again", kStop, true, {"OnStopped", "OnStarted"}, true},
        {"ran out, stops again", kRunOut, false, {"OnStopped", "OnCompleted"}, false},
        {"ran out, starts again", kRunOut, true, {"OnStopped", "OnStarted", "OnCompleted"}, true},
        {"region leaves, stops again", kRegionLeaves, false, {"OnStopped"}, false},
        {"region leaves, starts again", kRegionLeaves, true, {"OnStopped", "OnStarted"}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcTimer* timer = Make(10);
        timer->Activate(true, false);
        Take();
        // Only this timer's OnStopped is acted on. With restart false the call is a second stop,
        // which must leave no further note.
        tTimerNote::s_hook = [&](const gcTimer* t, const std::string& event) {
            if (t == timer && event == "OnStopped") {
                timer->Activate(c.restart, true);
            }
        };
        switch (c.how) {
        case kStop:
            timer->Activate(false, false);
            gcTimer::UpdateAll(0);
            break;
        case kRunOut:
            // One step of 11 passes the duration of 10 at once, so no OnUpdated comes first.
            // OnCompleted still follows when OnStopped has restarted the timer.
            gcTimer::UpdateAll(11);
            break;
        case kRegionLeaves:
            gcTimer::DeactivateAll(&m_pool);
            break;
        }
        // Cleared before the clean-up below, where a restarting hook would answer the stop by
        // starting the timer again and leave it listed.
        tTimerNote::s_hook = nullptr;
        std::vector<std::string> events;
        for (const Note& n : Take()) {
            events.push_back(n.event);
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(timer->IsRunning(), c.running);
        EXPECT_EQ(timer->IsListed(), c.running) << "a running timer stays listed through the compaction";
        timer->Activate(false, false);
        gcTimer::UpdateAll(0);
        ASSERT_EQ(gcTimer::s_nActiveTimers, 0);
    }
}

TEST_F(gcTimerTest, TheListHoldsTwoHundred)
{
    for (int i = 0; i < gcTimer::kMaxActiveTimers; ++i) {
        Make(100)->Activate(true, true);
    }
    gcTimer* extra = Make(100);
    extra->elapsed = 30;
    Take();
    // The start is refused for want of a slot, yet the reset asked for still happens: elapsed
    // drops from 30 to 0 without an OnStarted.
    extra->Activate(true, true);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(static_cast<int>(extra->elapsed), 0);
    EXPECT_FALSE(extra->IsRunning());
    EXPECT_FALSE(extra->IsListed());
    EXPECT_EQ(gcTimer::s_nActiveTimers, gcTimer::kMaxActiveTimers);

    // Once one leaves, the extra one gets its place.
    m_timers[0]->Activate(false, false);
    // Stopping alone frees no slot; the pass has to compact the list before the next start can
    // succeed.
    gcTimer::UpdateAll(0);
    extra->Activate(true, true);
    EXPECT_TRUE(extra->IsListed());
    // Compaction filled the gap at index 0, so the newcomer is appended at the last index.
    EXPECT_EQ(gcTimer::s_pActiveTimers[gcTimer::kMaxActiveTimers - 1], extra);
}

TEST_F(gcTimerTest, ATimerStartedDuringThePassIsUpdatedInIt)
{
    gcTimer* first = Make(100);
    gcTimer* second = Make(100);
    gcTimer* third = Make(100);
    first->Activate(true, true);
    second->Activate(true, true);
    // The third timer is started while the pass is at the first one, which appends it behind the
    // entries the pass has yet to reach.
    tTimerNote::s_hook = [&](const gcTimer* timer, const std::string& event) {
        if (timer == first && event == "OnUpdated") {
            third->Activate(true, true);
        }
    };
    // Leaves a stopped entry in slot 1, so the pass has to compact the list and reach the newcomer
    // in the same run.
    second->Activate(false, false);
    Take();
    gcTimer::UpdateAll(5);
    EXPECT_EQ(Take(), (std::vector<Note>{{"OnUpdated", Sec(5), Sec(100), 5},
                                         {"OnStarted", 0.0f, Sec(100), 0},
                                         {"OnUpdated", Sec(5), Sec(100), 5}}));
    // The stopped second timer left; the last one moved into its slot.
    ASSERT_EQ(gcTimer::s_nActiveTimers, 2);
    EXPECT_EQ(gcTimer::s_pActiveTimers[0], first);
    EXPECT_EQ(gcTimer::s_pActiveTimers[1], third);
    EXPECT_FALSE(second->IsListed());
}

TEST_F(gcTimerTest, DeactivateAllStopsOnlyThePoolsTimers)
{
    // Local to the test, so the timers allocated from it must be gone before the body ends; the
    // clear on the last line sees to that.
    cDynamicMemPool other("Other region", 0x8000, cMemAllocator::kFlagThreadSafe);
    gcTimer* a1 = Make(100);
    gcTimer* b1 = Make(100, 0, &other);
    gcTimer* a2 = Make(100);
    gcTimer* b2 = Make(100, 0, &other);
    for (gcTimer* t : {a1, b1, a2, b2}) {
        t->Activate(true, true);
    }
    // Stopped but still listed: DeactivateAll must drop this entry too, though it belongs to the
    // other pool, and raise nothing for it.
    b2->Activate(false, false);
    Take();
    gcTimer::DeactivateAll(&m_pool);
    EXPECT_EQ(Take(), (std::vector<Note>{{"OnStopped", 0.0f, 0.0f, 0}, {"OnStopped", 0.0f, 0.0f, 0}}));
    ASSERT_EQ(gcTimer::s_nActiveTimers, 1);
    EXPECT_EQ(gcTimer::s_pActiveTimers[0], b1);
    EXPECT_TRUE(b1->IsRunning());
    EXPECT_FALSE(b2->IsListed());

    // An event of the released pool starting one of its timers again does not keep it listed.
    a1->Activate(true, true);
    // Stopping the first timer restarts the second, which is unlisted by then, so a new entry of
    // the same pool appears while the list is being emptied of that pool.
    tTimerNote::s_hook = [&](const gcTimer* timer, const std::string& event) {
        if (timer == a1 && event == "OnStopped") {
            a2->Activate(true, false);
        }
    };
    gcTimer::DeactivateAll(&m_pool);
    ASSERT_EQ(gcTimer::s_nActiveTimers, 1);
    EXPECT_EQ(gcTimer::s_pActiveTimers[0], b1);
    EXPECT_FALSE(a2->IsListed());
    EXPECT_FALSE(a2->IsRunning());
    tTimerNote::s_hook = nullptr;
    // A null pool matches none of the listed timers, so the one from the other pool stays.
    gcTimer::DeactivateAll(nullptr);
    EXPECT_EQ(gcTimer::s_nActiveTimers, 1);
    m_timers.clear();
}

TEST_F(gcTimerTest, DestroyingAListedTimerTakesItOut)
{
    gcTimer* a = Make(100);
    gcTimer* b = Make(100);
    gcTimer* c = Make(100);
    for (gcTimer* t : {a, b, c}) {
        t->Activate(true, true);
    }
    // The last entry fills the gap, turning a, b, c into c, b. The order of the list is therefore
    // not the order of starting.
    m_timers[0].reset();
    Take();
    ASSERT_EQ(gcTimer::s_nActiveTimers, 2);
    EXPECT_EQ(gcTimer::s_pActiveTimers[0], c);
    EXPECT_EQ(gcTimer::s_pActiveTimers[1], b);
    gcTimer::UpdateAll(1);
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(gcTimerTest, ACopyIsNeitherRunningNorListed)
{
    gcTimer* source = Make(40, gcTimer::kRepeat | gcTimer::kStartOnLoad);
    source->Activate(true, true);
    source->elapsed = 12;
    gcTimer* copy = Make(0);
    copy->AssignCopy(source);
    // The source is running and listed at this point, but those two bits must not be copied: the
    // copy would claim a slot it does not hold.
    EXPECT_EQ(copy->nFlags, gcTimer::kRepeat | gcTimer::kStartOnLoad);
    EXPECT_EQ(static_cast<int>(copy->elapsed), 12);
    EXPECT_EQ(static_cast<int>(copy->duration), 40);
    EXPECT_EQ(gcTimer::s_nActiveTimers, 1);
    Take();
    copy->Activate(true, false);
    EXPECT_EQ(gcTimer::s_nActiveTimers, 2);
    // A single note, although Make had already given the copy a statement of its own before the
    // assignment.
    EXPECT_EQ(Take().size(), 1u);
}

// A timer record: version, object part, flags, duration, four events with one noting statement.
void TimerRecord(snowtools::ChunkFileWriter& w, uint32_t version, uint32_t flags, int32_t duration)
{
    w.BeginBlock(version);
    snowtools::WriteEntityObjectPart(w, "Countdown");
    w.U32(flags);
    w.S32(duration);
    for (int i = 0; i < 4; ++i) {
        WriteNotingEvent(w, 728);
    }
    w.EndBlock();
}

TEST_F(gcTimerTest, ATimerReadFromADataFileRaisesItsEvents)
{
    for (uint32_t version : {1u, 2u}) {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        TimerRecord(w, version, gcTimer::kStartOnLoad | gcTimer::kRunning | gcTimer::kListed, 600);
        w.U32(0xC0FFEE);
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Timers/countdown.tim", w).c_str()));
        cReadBlock outer(file, 1);
        // Created without Make, so the only noting statements are those read from the record.
        auto* timer = static_cast<gcTimer*>(gcTimer::New(&m_pool, nullptr));
        m_timers.emplace_back(timer);
        // Version 2 is refused, but the file must still end up behind the record, which the marker
        // read next proves.
        EXPECT_EQ(timer->Read(file, &m_pool), version == 1);
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu) << "the record was not left at its end";
        if (version != 1) {
            EXPECT_EQ(timer->nFlags, 0u);
            continue;
        }
        EXPECT_STREQ(timer->GetName().Get(), "Countdown");
        // The data's running bit does not make the timer run: it holds no place in the list.
        EXPECT_EQ(timer->nFlags, gcTimer::kStartOnLoad);
        EXPECT_EQ(static_cast<int>(timer->duration), 600);
        timer->Activate(true, true);
        // Exactly 600 ticks is still an update; the single tick after it stops and completes the
        // timer.
        gcTimer::UpdateAll(600);
        gcTimer::UpdateAll(1);
        std::vector<std::string> events;
        for (const Note& n : Take()) {
            events.push_back(n.event);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"OnStarted", "OnUpdated", "OnStopped", "OnCompleted"}));
    }
}

// An event record that ends past its timer's record (its version unread, so the reader skips to that
// end) leaves the file at the timer record's own end, and the timer's read fails.
TEST_F(gcTimerTest, AnEventRunningPastTheRecordCostsOnlyTheTimer)
{
    // Each of the four event positions takes a turn as the broken one, as a check could be missing
    // after just one of them.
    for (int bad = 0; bad < 4; ++bad) {
        SCOPED_TRACE(bad);
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(1);
        snowtools::WriteEntityObjectPart(w, "Countdown");
        w.U32(gcTimer::kStartOnLoad);
        w.S32(600);
        // Remembers where the broken event's block begins, so that its end can be moved past the
        // record once the rest is written.
        std::size_t lead = 0;
        for (int i = 0; i < 4; ++i) {
            if (i == bad) {
                lead = w.BeginBlock(3);
                w.EndBlock();
            } else {
                WriteNotingEvent(w, 728);
            }
        }
        gctest::EndWithRunawayBlock(w, lead);
        cFile file;
        ASSERT_TRUE(file.Open(Put("Timers/runaway.tim", w).c_str()));
        cReadBlock outer(file, 1);
        auto* timer = static_cast<gcTimer*>(gcTimer::New(&m_pool, nullptr));
        m_timers.emplace_back(timer);
        EXPECT_FALSE(timer->Read(file, &m_pool));
        unsigned int marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, 0xC0FFEEu) << "the record was not left at its end";
    }
}

} // namespace
