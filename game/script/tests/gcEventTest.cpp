/*
 * Exercises gcEvent from reading its record to running, copying and visiting its statements. A
 * test fills an event through ReadEvent or by appending hooks, runs it over a gcEventStackData,
 * and then checks the flags, the result and what the test statements logged. Those logs, the hook,
 * the enable counter and the current stack item are static, so all events of a test share them.
 * Return and break travel as flags in the stack data, which loops and the event's own run test and
 * clear.
 */
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValTrinaryOp.h"
#include "game/script/core/gcValUnaryOp.h"
#include "game/script/tests/ScriptFileTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tWrite;

class gcEventTest : public ScriptFileTest
{
protected:
    void TearDown() override
    {
        // Tests change this static counter, and a value other than 1 left behind would silently
        // switch off the events of the next test.
        gcEvent::s_nEnableEvents = 1;
        // Each run has to take its item off the stack again; a leftover would point to stack data
        // that is already gone.
        EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
        ScriptFileTest::TearDown();
    }
    // Reads an event record of entries into event; returns Read's answer.
    bool ReadEvent(gcEvent& event, const std::vector<Body>& entries, uint32_t version = 2, uint32_t word0 = 0,
                   uint32_t word1 = 0)
    {
        // Starts false so that a record whose read callback is not reached counts as a failure.
        bool ok = false;
        // The first callback writes the record and the second reads it back. Note that Event takes
        // the version last, while ReadEvent takes it before the two words.
        ReadBack([&](ChunkFileWriter& w) { Event(w, entries, word0, word1, version); },
                 [&](cReadBlock&, cFile& file) { ok = event.Read(file, nullptr); });
        return ok;
    }
    // Runs event with fresh records and returns its result.
    static float Run(const gcEvent& event, gcEventStackData* out = nullptr)
    {
        gcEventParams params;
        gcEventStackData data;
        event.Run(params, data);
        // Copied after the run, so callers see the flags and the loop object as the event left
        // them.
        if (out != nullptr) {
            *out = data;
        }
        return data.fResult;
    }
    using Log = std::vector<unsigned int>;
};

} // namespace

// Events run only while the counter is exactly 1: nested decrements keep them off until every
// matching increment.
TEST_F(gcEventTest, RunsOnlyWhileEnabledIsExactlyOne)
{
    gcEvent event(nullptr, "OnTest");
    ASSERT_TRUE(ReadEvent(event, {Record(1)}));
    struct Step
    {
        // Added to the counter before the run, so runs describes the state after the change.
        int change;
        bool runs;
    };
    // From the initial 1 the counter goes 1, 0, -1, 0, 1, 2, 1. The 2 shows that a surplus
    // increment blocks events just as a decrement does.
    const Step steps[] = {{0, true}, {-1, false}, {-1, false}, {+1, false}, {+1, true}, {+1, false}, {-1, true}};
    for (const Step& step : steps) {
        gcEvent::s_nEnableEvents += step.change;
        SCOPED_TRACE(gcEvent::s_nEnableEvents);
        tRecord::s_log.clear();
        gcEventParams params;
        gcEventStackData data;
        // Both the return and the break bit. A run that takes place clears them, so the flags tell
        // a dropped run from one that was started.
        data.nFlags = 0x3;
        event.Run(params, data);
        EXPECT_EQ(tRecord::s_log.size(), step.runs ? 1u : 0u);
        // A dropped run does not touch the stack data.
        EXPECT_EQ(data.nFlags, step.runs ? 0u : 0x3u);
    }
}

// With no statements Run leaves before its setup, so even the return and break bits survive: 0x1
// and 0x2 together with 0x40 stay 0x43, and the old result 2.5 is kept.
TEST_F(gcEventTest, EmptyListLeavesTheStackDataUntouched)
{
    gcEvent event(nullptr);
    gcEventParams params;
    gcEventStackData data;
    data.nFlags = gcEventStackData::kReturn | gcEventStackData::kBreak | 0x40;
    data.fResult = 2.5f;
    event.Run(params, data);
    EXPECT_EQ(data.nFlags, 0x43u);
    EXPECT_EQ(data.fResult, 2.5f);
}

TEST_F(gcEventTest, RunPushesAnItemThatStatementsSee)
{
    EXPECT_EQ(gcEvent::GetCurParams(), nullptr);
    EXPECT_EQ(gcEvent::GetCurStackData(), nullptr);

    gcEvent event(nullptr, "OnHook");
    // Kept so that the pCurrent pointers recorded by the hook can be compared with the statements
    // themselves.
    auto* first = new tHook(&event);
    event.GetStatements().Append(first);
    event.GetStatements().Append(new tHook(&event));
    gcEventParams params;
    gcEventStackData data;
    // Return and break are cleared before the run; the other bits stay.
    data.nFlags = gcEventStackData::kReturn | gcEventStackData::kBreak | 0x100;
    std::vector<const gcExpression*> current;
    // The hook captures locals by reference and runs once for each of the two statements, so it
    // may only be called while this test's body is active.
    tHook::s_hook = [&](const tHook* self) {
        gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
        EXPECT_EQ(item->pPrev, nullptr);
        EXPECT_EQ(item->pEvent, &event);
        EXPECT_EQ(item->pParams, &params);
        EXPECT_EQ(item->pStackData, &data);
        EXPECT_EQ(gcEvent::GetCurParams(), &params);
        EXPECT_EQ(gcEvent::GetCurStackData(), &data);
        EXPECT_EQ(data.nFlags, 0x100u);
        // pCurrent is moved on before each statement is evaluated, so the two calls record two
        // different pointers.
        current.push_back(item->pCurrent);
        EXPECT_EQ(item->pCurrent, self);
        return 1.0f;
    };
    event.Run(params, data);
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(current[0], first);
    EXPECT_EQ(current[1], first->GetNext());
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
    // A statement's result is not the event's: only a return sets fResult.
    EXPECT_EQ(data.fResult, 0.0f);
}

// An event fired from inside a run gets its own item and flags; the outer run carries on after it.
TEST_F(gcEventTest, NestedRunsKeepTheirOwnFlags)
{
    gcEvent inner(nullptr, "OnInner");
    // Logs 10 and returns 3; the 11 behind the return must not show up in the log.
    ASSERT_TRUE(ReadEvent(inner, {Record(10), Return(Number(3.0f)), Record(11)}));
    gcEvent outer(nullptr, "OnOuter");
    outer.GetStatements().Append(new tHook(&outer));
    auto* after = new tRecord(&outer);
    after->m_tag = 2;
    outer.GetStatements().Append(after);
    gcEventStackData outerData;
    float innerResult = 0.0f;
    gcEvent::gcStackItem* mine = nullptr;
    tHook::s_hook = [&](const tHook*) {
        // The outer run's item. The inner run pushes its own on top and must put this one back
        // before it returns.
        mine = gcEvent::gcStack::s_pCurStackItem;
        gcEventParams params;
        gcEventStackData data;
        inner.Run(params, data);
        EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, mine);
        innerResult = data.fResult;
        return 1.0f;
    };
    gcEventParams params;
    outer.Run(params, outerData);
    EXPECT_EQ(innerResult, 3.0f);
    // The 10 comes from the inner event and the 2 from the outer statement after the hook, so the
    // inner return did not stop the outer list.
    EXPECT_EQ(tRecord::s_log, (Log{10, 2}));
    // The inner return flag was set in the inner stack data only.
    EXPECT_EQ(outerData.nFlags, 0u);
}

TEST_F(gcEventTest, ReturnInALoopEndsTheLoopAndTheEvent)
{
    tThing a(nullptr);
    tThing b(nullptr);
    // Three objects are offered although one pass is expected, so a loop that ignored the return
    // would log 2 more than once.
    tForEach::s_objects = {&a, &b, &a};
    gcEvent event(nullptr);
    // Logs 1, enters the loop, logs 2 and returns 7.5. The 3, the other two passes and the 4 are
    // all skipped because the flag stays set behind the loop.
    ASSERT_TRUE(ReadEvent(event, {Record(1), ForEach(3, {Record(2), Return(Number(7.5f)), Record(3)}), Record(4)}));
    gcEventStackData data;
    EXPECT_EQ(Run(event, &data), 7.5f);
    EXPECT_EQ(tRecord::s_log, (Log{1, 2}));
    // The return flag stays set to the end of the run; the loop object is back.
    EXPECT_EQ(data.nFlags, static_cast<unsigned int>(gcEventStackData::kReturn));
    EXPECT_EQ(data.pLoopObject, nullptr);
}

TEST_F(gcEventTest, BreakEndsOnlyItsLoopOrElseTheRun)
{
    tThing a(nullptr);
    tForEach::s_objects = {&a, &a, &a};
    gcEvent looped(nullptr);
    // The first pass logs 2 and breaks, which drops the 3 and the two remaining passes; the 4
    // behind the loop still runs.
    ASSERT_TRUE(ReadEvent(looped, {Record(1), ForEach(3, {Record(2), Break(), Record(3)}), Record(4)}));
    gcEventStackData data;
    Run(looped, &data);
    EXPECT_EQ(tRecord::s_log, (Log{1, 2, 4}));
    // The loop clears the break flag when it ends; if it did not, the event's own list would stop
    // before the 4.
    EXPECT_EQ(data.nFlags, 0u);

    // Outside any loop a break ends the event's list; the next run starts with the flag clear,
    // even over the same stack data.
    tRecord::s_log.clear();
    gcEvent direct(nullptr);
    ASSERT_TRUE(ReadEvent(direct, {Record(1), Break(), Record(2)}));
    gcEventParams params;
    gcEventStackData reused;
    direct.Run(params, reused);
    // No loop was there to clear the flag, so it is still set after the run.
    EXPECT_EQ(reused.nFlags, static_cast<unsigned int>(gcEventStackData::kBreak));
    direct.Run(params, reused);
    EXPECT_EQ(tRecord::s_log, (Log{1, 1}));
}

TEST_F(gcEventTest, NestedLoopsSeeTheirOwnObjectAndRestoreTheOuterOne)
{
    tThing a(nullptr);
    tThing b(nullptr);
    // Both loops walk this same list, so only the saved and restored loop object tells the two
    // levels apart.
    tForEach::s_objects = {&a, &b};
    gcEvent event(nullptr);
    ASSERT_TRUE(ReadEvent(event, {SeeLoop(), ForEach(2, {SeeLoop(), ForEach(2, {SeeLoop()}), SeeLoop()}), SeeLoop()}));
    Run(event);
    // Null before the loops. The outer pass over a sees a, then a and b from the inner loop, then
    // a again; the pass over b sees b, a, b, b. Null returns once both loops have ended.
    const std::vector<cBase*> expected = {nullptr, &a, &a, &b, &a, &b, &a, &b, &b, nullptr};
    EXPECT_EQ(tSeeLoop::s_seen, expected);
}

TEST_F(gcEventTest, LoopRecordsTheLatestResultAndNeedsARun)
{
    {
        // Built while no event is running, so there is no stack data to work on: Update refuses
        // and End answers 0.
        gcEvent::gcLoop outside;
        gcEvent empty(nullptr);
        EXPECT_FALSE(outside.Update(nullptr, empty.GetStatements()));
        EXPECT_EQ(outside.End(), 0.0f);
    }
    // Serves only as a holder for a statement list; it is not run as an event here, its list is
    // handed to the loop instead.
    gcEvent body(nullptr);
    ASSERT_TRUE(ReadEvent(body, {Record(5)}));
    gcEvent event(nullptr);
    event.GetStatements().Append(new tHook(&event));
    tThing marker(nullptr);
    tHook::s_hook = [&](const tHook*) {
        gcEventStackData* data = gcEvent::GetCurStackData();
        // Set before the loop is built, because the constructor saves the current loop object for
        // End to restore.
        data->pLoopObject = &marker;
        data->fResult = 4.0f;
        gcEvent::gcLoop loop;
        EXPECT_EQ(loop.pStackData, data);
        EXPECT_EQ(loop.pSavedLoopObject, &marker);
        EXPECT_EQ(loop.fResult, 0.0f);
        // A null object is a valid pass. The body runs and logs 5, the loop object becomes null,
        // and the 4.0 in the stack data is taken over as the loop's result.
        EXPECT_TRUE(loop.Update(nullptr, body.GetStatements()));
        EXPECT_EQ(data->pLoopObject, nullptr);
        EXPECT_EQ(loop.fResult, 4.0f);
        // Set by hand between the passes. The next Update must run none of the body and answer
        // false, which tells the caller to stop.
        data->nFlags |= gcEventStackData::kBreak;
        EXPECT_FALSE(loop.Update(&marker, body.GetStatements()));
        // End hands out the latest result, puts marker back as the loop object and clears the
        // break flag.
        EXPECT_EQ(loop.End(), 4.0f);
        EXPECT_EQ(data->pLoopObject, &marker);
        EXPECT_EQ(data->nFlags, 0u);
        return 1.0f;
    };
    Run(event);
    // The second pass had the break flag set before its first statement.
    EXPECT_EQ(tRecord::s_log, (Log{5}));
}

TEST_F(gcEventTest, EvaluateInAStackItemIgnoresTheEnableCounter)
{
    gcEventParams params;
    gcEventStackData data;
    data.nFlags = gcEventStackData::kReturn | 0x8;
    tHook value(nullptr);
    // A start value that is neither null nor an expected event, so the later null check proves
    // that the hook really stored something.
    gcEvent sentinel(nullptr);
    const gcEvent* seenEvent = &sentinel;
    tHook::s_hook = [&](const tHook*) {
        EXPECT_EQ(gcEvent::GetCurParams(), &params);
        EXPECT_EQ(gcEvent::GetCurStackData(), &data);
        EXPECT_EQ(data.nFlags, 0x8u);
        seenEvent = gcEvent::gcStack::s_pCurStackItem->pEvent;
        return 9.0f;
    };
    // Run would drop an event at this value; a value evaluated in a stack item must still be
    // computed.
    gcEvent::s_nEnableEvents = 0;
    EXPECT_EQ(gcEvent::EvaluateInStackItem(&value, params, data), 9.0f);
    EXPECT_EQ(seenEvent, nullptr);
    // An empty value slot gives 0 instead of a call through a null pointer.
    EXPECT_EQ(gcEvent::EvaluateInStackItem(nullptr, params, data), 0.0f);
    // Needed before the second half, where the event itself has to run.
    gcEvent::s_nEnableEvents = 1;

    // Inside a run the item takes the running event.
    gcEvent event(nullptr);
    event.GetStatements().Append(new tHook(&event));
    // The outer hook runs in the event, the inner one (the same statement kind) as the value.
    tHook::s_hook = [&](const tHook* self) {
        // Both statements share the one static hook. Without this test the inner evaluation would
        // call itself again without end.
        if (self == &value) {
            seenEvent = gcEvent::gcStack::s_pCurStackItem->pEvent;
            return 1.0f;
        }
        gcEventParams innerParams;
        gcEventStackData innerData;
        gcEvent::EvaluateInStackItem(&value, innerParams, innerData);
        return 1.0f;
    };
    Run(event);
    // The item pushed for the value inherited the event of the run around it, unlike the null seen
    // outside any run.
    EXPECT_EQ(seenEvent, &event);
}

TEST_F(gcEventTest, ReadAcceptsVersionTwoOnlyAndKeepsTheStoredWords)
{
    gcEvent event(nullptr, "OnRead");
    ASSERT_TRUE(ReadEvent(event, {Record(1), Record(2)}, 2, 0x11, 0x22));
    EXPECT_EQ(event.GetStoredWord(0), 0x11u);
    EXPECT_EQ(event.GetStoredWord(1), 0x22u);
    // One below and one above the accepted version. Both are refused before anything is replaced,
    // so the old statements still log 1 and 2 and the first word stays 0x11.
    for (uint32_t version : {1u, 3u}) {
        SCOPED_TRACE(version);
        EXPECT_FALSE(ReadEvent(event, {Record(9)}, version, 0x33, 0x44));
        Run(event);
        EXPECT_EQ(tRecord::s_log, (Log{1, 2}));
        tRecord::s_log.clear();
        EXPECT_EQ(event.GetStoredWord(0), 0x11u);
    }
    // A refused list fails the event's read, which still reads its words in step.
    bool ok = true;
    ReadBack(
        [&](ChunkFileWriter& w) {
            // Written by hand because the list has to be damaged while the event block around it
            // is sound.
            w.BeginBlock(2);
            w.BeginBlock(1);
            // Claims 500 entries with none behind it, so the list inside is refused.
            w.S32(500);
            w.EndBlock();
            w.U32(5);
            w.U32(6);
            w.EndBlock();
        },
        [&](cReadBlock&, cFile& file) { ok = event.Read(file, nullptr); });
    EXPECT_FALSE(ok);
    // Unlike a refused version, a refused list leaves the event without statements, while the
    // words behind it are still taken over.
    EXPECT_TRUE(event.GetStatements().IsEmpty());
    EXPECT_EQ(event.GetStoredWord(1), 6u);

    // Assignment copies statements and name, not the owner or the stored words.
    ASSERT_TRUE(ReadEvent(event, {Record(3)}, 2, 7, 8));
    tThing owner(nullptr);
    gcEvent copy(&owner);
    copy = event;
    EXPECT_EQ(copy.GetName(), event.GetName());
    EXPECT_EQ(copy.GetOwner(), &owner);
    EXPECT_EQ(copy.GetStoredWord(0), 0u);
    // The copied statements must belong to the copy; pointing back to event would tie them to an
    // object with a different lifetime.
    EXPECT_EQ(copy.GetStatements().GetHead()->GetOwner(), &copy);
    Run(copy);
    EXPECT_EQ(tRecord::s_log, (Log{3}));

    // Copy makes an unnamed event first, then assigns.
    cBase* made = event.Copy(nullptr, &owner);
    // The cast gives null for another class, so this also checks that Copy returned a real
    // gcEvent.
    auto* copied = dcast<gcEvent*>(made);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetName(), event.GetName());
    EXPECT_EQ(copied->GetOwner(), &owner);
    delete made;
}

// What a whole event read from a data file computes: arithmetic and conditions under a return.
TEST_F(gcEventTest, EventReadFromADataFileRuns)
{
    gcEvent event(nullptr, "OnData");
    // 2 + (3 < 4 ? clamp(12, 0, 10) : 99) = 12, then negated.
    ASSERT_TRUE(ReadEvent(
        event,
        {Record(1),
         Return(
             Unary(gcValUnaryOp::kNegate,
                   Binary(gcValBinaryOp::kAdd, Number(2.0f),
                          Trinary(gcValTrinaryOp::kChoose, 0, Binary(gcValBinaryOp::kLess, Number(3), Number(4)),
                                  Trinary(gcValTrinaryOp::kClamp, 0, Number(12), Number(0), Number(10)), Number(99))))),
         Record(2)}));
    gcEventStackData data;
    EXPECT_EQ(Run(event, &data), -12.0f);
    // The 2 behind the return is not logged.
    EXPECT_EQ(tRecord::s_log, (Log{1}));
}

TEST_F(gcEventTest, VisitReachesEveryStatementAndWhatItOwnsInOrder)
{
    gcEvent event(nullptr);
    ASSERT_TRUE(ReadEvent(
        event, {Record(1), ForEach(1, {Record(2)}), Return(Binary(gcValBinaryOp::kAdd, Number(1), Number(2)))}));
    std::vector<std::pair<const cBase*, const cBase*>> seen;
    // The callback is a plain function pointer and cannot capture anything, so the vector goes
    // through the context argument and is cast back inside.
    event.VisitReferences(
        0x2000, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            static_cast<std::vector<std::pair<const cBase*, const cBase*>>*>(context)->push_back({referrer, object});
        },
        &seen, 1);
    // The reader created the statements, so the test has no pointers to compare and checks the
    // order by type instead.
    std::vector<const cType*> types;
    for (const auto& [referrer, object] : seen) {
        types.push_back(object->GetType());
        if (object != &event) {
            EXPECT_NE(referrer, nullptr);
        }
    }
    // The return statement's value is not visited: the test statement does not report it.
    const std::vector<const cType*> expected = {gcEvent::Type(), tRecord::Type(), tForEach::Type(), tRecord::Type(),
                                                tReturn::Type()};
    EXPECT_EQ(types, expected);
    // The event is reported first, with the null referrer passed in above.
    EXPECT_EQ(seen[0].first, nullptr);
    EXPECT_EQ(seen[1].first, &event);
    // The record inside the loop is referred to by the loop statement, not by the event, so
    // ownership is reported level by level.
    EXPECT_EQ(seen[3].first, seen[2].second);
}
