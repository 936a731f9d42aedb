/*
 * Checks the statements that steer a running script: break, return, function call and log. Each
 * script is composed as ScriptObject records and read into live statements, then executed in one
 * of two ways: Run executes a list on the fixture's m_data, while a single statement is evaluated
 * directly under a tRun, which supplies the current frame. What happened is seen through shared
 * logs and counters and through m_hook, which the Hook statement calls from inside the running
 * body. A test that evaluates directly needs a living tRun, since without a frame most of these
 * statements do nothing.
 */
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/statements/gcDoBreak.h"
#include "game/script/statements/gcDoFunction.h"
#include "game/script/statements/gcDoLog.h"
#include "game/script/statements/gcDoReturn.h"
#include "game/script/statements/gcScriptCall.h"
#include "game/script/tests/ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace snowtools;
using Log = std::vector<unsigned int>;

// The constant 1.0 as a condition. It never turns false, so a loop over it ends only through a
// break, a return or the work limit.
ScriptObject One()
{
    return NumberObject(1.0f);
}

class gcFlowStatementTest : public ExpressionTest
{
protected:
    // A call statement read from its record, evaluated by the tests as a value.
    gcDoFunction* Call(const gcFunction* function, const ScriptCallData& call = {})
    {
        // A null function is a valid argument here: it gives a call whose function is not loaded.
        auto* statement = Read<gcDoFunction>(FunctionCallObject(FunctionRef(function), call));
        EXPECT_NE(statement, nullptr);
        return statement;
    }

    // The argument slots the running frame holds whenever the hook runs.
    std::vector<float> ArgsSeen() const { return m_args; }
    // Installs the hook, so it has to come before the call, and the called body must contain a
    // Hook statement. The slots are copied out because the callee's frame has ended by the time
    // the test looks at them.
    void NoteArgs()
    {
        m_hook = [this] {
            const gcEventStackData* data = gcEvent::GetCurStackData();
            m_args.assign(data->fArg, data->fArg + gcEventStackData::kNumArgs);
        };
    }

    // Keeps the slots of the latest hook run. It is not emptied when a call never reaches the
    // hook, so a test that repeats calls clears it first.
    std::vector<float> m_args;
};

TEST_F(gcFlowStatementTest, BreakEndsOnlyTheInnermostLoopAndTheStatementsAfterItRun)
{
    // The inner loop logs 1 and breaks, skipping 99. The outer loop goes on with 2 because the
    // break flag was cleared, then breaks itself and skips 98. The statement after both loops logs
    // 3.
    Run({WhileObject(One(), {WhileObject(One(), {xWrite::Record(1), BreakObject(), xWrite::Record(99)}),
                             xWrite::Record(2), BreakObject(), xWrite::Record(98)}),
         xWrite::Record(3)});
    EXPECT_EQ(tRecord::s_log, (Log{1, 2, 3}));
    EXPECT_EQ(m_data.nFlags, 0u) << "each loop clears the break flag when it ends";
}

TEST_F(gcFlowStatementTest, BreakOutsideEveryLoopEndsTheFrameAndKeepsItsResult)
{
    m_data.fResult = 3.0f;
    // An if is not a loop and does not consume the break. The flag stays set, skips 99 in the
    // branch and 98 after it, and is still there when the frame ends.
    Run({xWrite::Record(1), IfObject(One(), {BreakObject(), xWrite::Record(99)}), xWrite::Record(98)});
    EXPECT_EQ(tRecord::s_log, (Log{1}));
    EXPECT_EQ(m_data.fResult, 3.0f);
    EXPECT_EQ(m_data.nFlags, static_cast<unsigned int>(gcEventStackData::kBreak));
}

TEST_F(gcFlowStatementTest, ReturnStoresItsValueAndEndsTheFrame)
{
    const struct
    {
        ScriptObject value;
        float result;
    } cases[] = {{NumberObject(4.5f), 4.5f}, {{}, 0.0f}};
    // The second case returns no value, which stores 0.0 over the preset 8.0 instead of leaving
    // it.
    for (const auto& c : cases) {
        // The previous case left kReturn in the flags, so each case needs new frame data.
        m_data = gcEventStackData();
        m_data.fResult = 8.0f;
        tRecord::s_log.clear();
        // A loop clears the break flag when it ends but must leave the return flag alone.
        // Otherwise the list would go on after the loop and log 98.
        Run({xWrite::Record(1), WhileObject(One(), {ReturnObject(c.value), xWrite::Record(99)}), xWrite::Record(98)});
        EXPECT_EQ(tRecord::s_log, (Log{1}));
        EXPECT_EQ(m_data.fResult, c.result);
        EXPECT_EQ(m_data.nFlags, static_cast<unsigned int>(gcEventStackData::kReturn)) << "a loop keeps the return";
    }
    // As a value the statement gives what it stored.
    auto* statement = Read<gcDoReturn>(ReturnObject(NumberObject(-2.0f)));
    tRun run;
    EXPECT_EQ(statement->Evaluate(), -2.0f);
    EXPECT_EQ(run.data.fResult, -2.0f);
}

TEST_F(gcFlowStatementTest, AReturnInALoopOfAFunctionEndsBothAndTheCallerGoesOnWithTheValue)
{
    gcFunction* function =
        Function({xWrite::Record(10), WhileObject(One(), {ReturnObject(NumberObject(5.0f)), xWrite::Record(99)}),
                  xWrite::Record(98)});
    m_data.fResult = 2.0f;
    // The counter is static and keeps counting across calls, so it is zeroed before the one call
    // that is measured.
    gcDoFunction::s_nCalls = 0;
    // The caller logs 1, the function logs 10 and returns from within its loop, so 99 and 98 are
    // skipped. The caller then goes on with 2, because the return flag was set in the callee's
    // frame and not in its own.
    Run({xWrite::Record(1), FunctionCallObject(FunctionRef(function)), xWrite::Record(2)});
    EXPECT_EQ(tRecord::s_log, (Log{1, 10, 2}));
    EXPECT_EQ(gcDoFunction::s_nCalls, 1);
    EXPECT_EQ(gcDoFunction::s_fLastResult, 5.0f);
    EXPECT_EQ(m_data.nFlags, 0u) << "the callee's flags vanish with its frame";
    EXPECT_EQ(m_data.fResult, 2.0f) << "the caller's result stays its own";
    // Evaluated as a value the call gives the function's result; a body without a return gives 0.0.
    tRun run;
    EXPECT_EQ(Call(function)->Evaluate(), 5.0f);
    EXPECT_EQ(Call(Function({xWrite::Record(3)}))->Evaluate(), 0.0f);
    EXPECT_EQ(run.data.fResult, 0.0f);
}

TEST_F(gcFlowStatementTest, EightArgumentsAreEvaluatedInOrderAndTheRestAreZero)
{
    gcFunction* function = Function({xWrite::Hook()});
    NoteArgs();
    struct Case
    {
        int listed;
        std::vector<float> seen;
    };
    // With ten listed arguments the last two are neither passed nor evaluated; with three, slots 3
    // to 7 are 0.
    const Case cases[] = {
        {10, {1, 2, 3, 4, 5, 6, 7, 8}},
        {3, {1, 2, 3, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    tRun run;
    // A mark in the caller's own slot 5. If the callee saw the caller's slots, 42 would turn up in
    // the cases that list three arguments or none.
    run.data.fArg[5] = 42.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        ScriptCallData call;
        for (int i = 0; i < c.listed; ++i) {
            call.arguments.push_back(xWrite::Probe(static_cast<float>(i + 1)));
        }
        gcDoFunction* statement = Call(function, call);
        // The argument list has the full size however many arguments the record was given.
        EXPECT_EQ(statement->GetCall().arguments.GetSize(), gcScriptCall::kNumArgs);
        tProbe::s_evaluations = 0;
        m_args.clear();
        statement->Evaluate();
        EXPECT_EQ(ArgsSeen(), c.seen) << "the callee's own slots, not the caller's";
        EXPECT_EQ(tProbe::s_evaluations, c.listed < 8 ? c.listed : 8);
    }
    // An empty argument in the middle counts as 0.0.
    ScriptCallData gap;
    // The empty argument still takes its slot, so the 3 lands in slot 2 and does not move up.
    gap.arguments = {NumberObject(1.0f), {}, NumberObject(3.0f)};
    Call(function, gap)->Evaluate();
    EXPECT_EQ(ArgsSeen(), (std::vector<float>{1, 0, 3, 0, 0, 0, 0, 0}));
}

TEST_F(gcFlowStatementTest, AFunctionThatIsNotLoadedGivesZeroWithoutEvaluatingItsArguments)
{
    ScriptCallData call;
    call.arguments = {xWrite::Probe(1.0f), xWrite::Probe(2.0f)};
    call.params = EventParamsObject({xWrite::Pick(1)});
    // The missing function is noticed before anything else is done: neither the arguments nor the
    // selector may run, since both can have effects of their own.
    gcDoFunction* statement = Call(nullptr, call);
    tRun run;
    EXPECT_EQ(statement->Evaluate(), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    EXPECT_EQ(xPick::s_calls, 0);
}

TEST_F(gcFlowStatementTest, WithEventsDisabledTheArgumentsAreEvaluatedAndNothingRuns)
{
    gcFunction* function = Function({xWrite::Record(1), ReturnObject(NumberObject(6.0f))});
    ScriptCallData call;
    call.arguments = {xWrite::Probe(1.0f)};
    call.params = EventParamsObject({xWrite::Pick(1)});
    gcDoFunction* statement = Call(function, call);
    tRun run;
    // The selector makes the call work on a copy of the parameters. Its handled flag is written
    // back even though no body ran, so the false set here must survive the round trip.
    run.params.bHandled = false;
    // The switch is consulted only after the arguments and the selector have been evaluated, so
    // their effects happen even though the body is skipped and the result is 0.0.
    gcEvent::s_nEnableEvents = 0;
    EXPECT_EQ(statement->Evaluate(), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 1);
    EXPECT_EQ(xPick::s_calls, 1) << "the selector ran";
    EXPECT_TRUE(tRecord::s_log.empty());
    EXPECT_FALSE(run.params.bHandled) << "the copy's handled flag came back";
    // The switch is static and shared by all events. Back at 1, the same statement runs its body
    // and gives 6.0.
    gcEvent::s_nEnableEvents = 1;
    EXPECT_EQ(statement->Evaluate(), 6.0f);
    EXPECT_EQ(tRecord::s_log, (Log{1}));
}

TEST_F(gcFlowStatementTest, ParametersAreSharedWithoutASelectorAndCopiedWithOne)
{
    tThing a(nullptr);
    tThing b(nullptr);
    tThing c(nullptr);
    // The body clears the handled flag and replaces parameter object 2.
    gcFunction* function = Function({xWrite::Hook()});
    m_hook = [&] {
        gcEventParams* params = gcEvent::GetCurParams();
        params->bHandled = false;
        params->pObject[2] = &c;
    };
    tRun run;
    run.params.pObject[0] = &a;
    // Shared: every change reaches the caller.
    Call(function)->Evaluate();
    EXPECT_FALSE(run.params.bHandled);
    EXPECT_EQ(run.params.pObject[2], &c);
    // Copied: the selector fills the copy (object 1 from the caller's object 0); only the handled
    // flag comes back.
    run.params.bHandled = true;
    // Object 2 is reset to b, so finding c there afterwards would mean that the body had written
    // through to the caller.
    run.params.pObject[2] = &b;
    ScriptCallData call;
    call.params = EventParamsObject({{}, xWrite::Pick(1)});
    // Taken inside the body, because the copy of the parameters belongs to the call and cannot be
    // looked at afterwards.
    cBase* seen = nullptr;
    m_hook = [&] {
        gcEventParams* params = gcEvent::GetCurParams();
        seen = params->pObject[1];
        params->bHandled = false;
        params->pObject[2] = &c;
    };
    Call(function, call)->Evaluate();
    EXPECT_EQ(seen, &a);
    EXPECT_FALSE(run.params.bHandled);
    EXPECT_EQ(run.params.pObject[2], &b);
    // The selector's result went into the copy alone; the caller's object 1 was never set.
    EXPECT_EQ(run.params.pObject[1], nullptr);
}

TEST_F(gcFlowStatementTest, AParameterTextArrivesCutTo127Characters)
{
    gcFunction* function = Function({xWrite::Hook()});
    std::u16string seen;
    // Copies the characters and not the pointer, so the check after the call does not depend on
    // how long the buffer behind pText lives.
    m_hook = [&] { seen = gcEvent::GetCurParams()->pText; };
    ScriptCallData call;
    call.params = EventParamsObject({});
    gcDoFunction* statement = Call(function, call);
    // The text value is attached to the parameters after the read. Its 200 characters are more
    // than the 127 that can arrive.
    auto* text = new (&m_pool.pool) tText(statement->GetCall().pParams);
    text->m_text = std::u16string(200, u'x');
    statement->GetCall().pParams->pTextValue.Store(text);
    tRun run;
    statement->Evaluate();
    EXPECT_EQ(seen, std::u16string(127, u'x'));
    EXPECT_EQ(run.params.pText, nullptr) << "the caller keeps its own text";
}

// No tRun is made here, so there is no current frame. Break, return and a call with a selector
// then give 0.0 and evaluate none of their parts, while a call without a selector still runs its
// body.
TEST_F(gcFlowStatementTest, WithoutARunningFrameTheStatementsDoNothing)
{
    gcFunction* function = Function({xWrite::Record(1), ReturnObject(NumberObject(2.0f))});
    EXPECT_EQ(Read<gcDoBreak>(BreakObject())->Evaluate(), 0.0f);
    EXPECT_EQ(Read<gcDoReturn>(ReturnObject(xWrite::Probe(1.0f)))->Evaluate(), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    ScriptCallData call;
    call.params = EventParamsObject({xWrite::Pick(1)});
    call.arguments = {xWrite::Probe(1.0f)};
    EXPECT_EQ(Call(function, call)->Evaluate(), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    EXPECT_TRUE(tRecord::s_log.empty());
    // Without a selector the body runs on empty parameters.
    tThing sentinel(nullptr);
    // Starts out non-null, so the null found below proves both that the hook ran and that the
    // parameters were empty.
    cBase* initiator = &sentinel;
    m_hook = [&] { initiator = gcEvent::GetCurParams()->pObject[0]; };
    EXPECT_EQ(Call(Function({xWrite::Hook(), ReturnObject(NumberObject(2.0f))}))->Evaluate(), 2.0f);
    EXPECT_EQ(initiator, nullptr);
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
}

TEST_F(gcFlowStatementTest, RecursionStopsAtTheNestingLimit)
{
    // Made empty first: the body refers to the function itself, so the function must exist before
    // its statements can be read.
    gcFunction* function = Function({});
    int depth = 0;
    int deepest = 0;
    // The depth is never lowered. The body calls itself just once, so the runs form a single chain
    // and their number equals the depth reached.
    m_hook = [&] { deepest = ++depth > deepest ? depth : deepest; };
    // The body: note the depth, call itself, return 1.
    ReadStatements(function->event.GetStatements(),
                   {xWrite::Hook(), FunctionCallObject(FunctionRef(function)), ReturnObject(NumberObject(1.0f))});
    tRun run;
    // The call refused at the limit does not stop its caller: each frame goes on to its own
    // return, and the outermost gives 1.0.
    EXPECT_EQ(Call(function)->Evaluate(), 1.0f);
    EXPECT_EQ(deepest, gcScriptCall::kMaxDepth);
    EXPECT_TRUE(gcScriptCall::CanNest());
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, &run.item);
}

TEST_F(gcFlowStatementTest, WorkIsBoundedInAmountAsWellAsDepthAndEachOutermostCallHasItsOwn)
{
    // Within the depth cap these would run for ever: 2^64 calls, or 10^8 passes under one call.
    const struct
    {
        const char* what;
        bool loops;
    } cases[] = {{"a function that calls itself twice", false}, {"a while in a while in a call", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gcFunction* function = Function({});
        if (c.loops) {
            ReadStatements(function->event.GetStatements(),
                           {WhileObject(One(), {WhileObject(One(), {xWrite::Hook()})})});
        } else {
            ReadStatements(function->event.GetStatements(),
                           {xWrite::Hook(), FunctionCallObject(FunctionRef(function)),
                            FunctionCallObject(FunctionRef(function)), ReturnObject(NumberObject(1.0f))});
        }
        int runs = 0;
        m_hook = [&] { ++runs; };
        tRun run;
        gcDoFunction* call = Call(function);
        // The second round uses the same statement and must do the same amount of work. If the
        // budget were not renewed for each outermost call, it would do little or nothing.
        for (int outermost = 0; outermost < 2; ++outermost) {
            runs = 0;
            // The looping function has no return, so it gives 0.0. The other still reaches its
            // return of 1.0 after the work has run out, because exhausted work refuses further
            // calls without cutting off the statements after them.
            EXPECT_EQ(call->Evaluate(), c.loops ? 0.0f : 1.0f) << "the outermost call returns";
            if (c.loops) {
                // The call itself and each outer pass take their share.
                EXPECT_LT(runs, gcEvent::kMaxWork);
                EXPECT_GT(runs, gcEvent::kMaxWork - 200);
            } else {
                // Here each run of the body is one call and has one hook, so the runs use up the
                // budget exactly.
                EXPECT_EQ(runs, gcEvent::kMaxWork);
            }
            EXPECT_TRUE(gcScriptCall::CanNest()) << "the next run starts afresh";
        }
        EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, &run.item);
    }
}

TEST_F(gcFlowStatementTest, NestedCallsRunOnFreshFramesAndFindTheirOwnAsTheyLeftThem)
{
    // f[i] notes its frame, leaves everything it may touch dirty, calls f[i + 1] with arg 0 + 1, notes its
    // frame again and returns arg 0. f[3] is called with a selector, so f[3] and the calls below it see a copy
    // of the parameters and the others the caller's own record.
    constexpr int kChain = 6;
    std::vector<gcFunction*> f(kChain, nullptr);
    // Built from the last function to the first, because the body of f[i] needs a reference to f[i
    // + 1], which must already exist.
    for (int i = kChain - 1; i >= 0; --i) {
        std::vector<ScriptObject> body = {xWrite::Hook()};
        if (i + 1 < kChain) {
            ScriptCallData call;
            // The outermost call passes 1.0 and each level adds 1, so f[i] sees i + 1: f[0] gets 1
            // and f[5] gets 6.
            call.arguments = {BinaryObject(gcValBinaryOp::kAdd, xWrite::Arg(0), One())};
            if (i + 1 == 3) {
                call.params = EventParamsObject({{}, xWrite::Pick(1)});
            }
            body.push_back(FunctionCallObject(FunctionRef(f[i + 1]), call));
        }
        body.push_back(xWrite::Hook());
        body.push_back(ReturnObject(xWrite::Arg(0)));
        f[i] = Function(body);
    }
    struct Seen
    {
        // The pointers serve as identities to compare. The frames have ended when the checks run,
        // so they must not be followed then.
        const gcEvent::gcStackItem* item;
        const gcEvent::gcStackItem* prev;
        const gcEvent* event;
        const gcEventParams* params;
        float argument;
        // On the way in: every other slot empty. On the way out: every slot as it was left.
        bool fresh;
        bool kept;
    };
    std::vector<Seen> in;
    std::vector<Seen> out;
    tThing dirt(nullptr);
    m_hook = [&] {
        const gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
        gcEventStackData& data = *item->pStackData;
        // The first visit to a frame sets pLoopObject to dirt, so finding it there marks the
        // second visit. A new frame that still held it from an earlier call would be filed under
        // out, and the size checks below would fail.
        const bool leaving = data.pLoopObject == &dirt;
        bool fresh = data.nFlags == 0 && data.fResult == 0.0f && data.pLoopObject == nullptr;
        bool kept = data.nFlags == 0 && data.fResult == 0.0f;
        // Slot 0 is left out here and below because it carries the argument, which is recorded and
        // compared separately.
        for (int i = 1; i < gcEventStackData::kNumArgs; ++i) {
            fresh = fresh && data.fArg[i] == 0.0f;
            kept = kept && data.fArg[i] == 5.0f;
        }
        for (float v : data.fVar) {
            fresh = fresh && v == 0.0f;
            kept = kept && v == 9.0f;
        }
        for (const cBase* object : data.pObjects) {
            fresh = fresh && object == nullptr;
            kept = kept && object == &dirt;
        }
        // The type is taken from the frame's own array. Indexing yields a reference, which has to
        // be stripped before a value can be built.
        const auto mark = std::remove_cvref_t<decltype(data.enumParams[1])>(cHandleT<gcEnumeration>(cHandle(0x10001u)),
                                                                            cSubHandleT<gcEnumerationEntry>(7));
        for (const auto& entry : data.enumParams) {
            fresh = fresh && entry == std::remove_cvref_t<decltype(entry)>();
        }
        kept = kept && data.enumParams[1] == mark && item->pCurrent != nullptr;
        fresh = fresh && item->pCurrent != nullptr && (item->pPrev == nullptr || item->pPrev->pStackData != &data);
        (leaving ? out : in).push_back({item, item->pPrev, item->pEvent, item->pParams, data.fArg[0], fresh, kept});
        // What a later call at this depth must not see, and this frame must find again after its call.
        for (int i = 1; i < gcEventStackData::kNumArgs; ++i) {
            data.fArg[i] = 5.0f;
        }
        std::fill(std::begin(data.fVar), std::end(data.fVar), 9.0f);
        std::fill(std::begin(data.pObjects), std::end(data.pObjects), &dirt);
        data.pLoopObject = &dirt;
        data.enumParams[1] = mark;
        // Goes to the parameters and not to the frame. In f[0] to f[2] that is the caller's own
        // record, where the mark is looked for after the call.
        item->pParams->pObject[3] = &dirt;
    };
    tThing initiator(nullptr);
    tRun run;
    run.params.pObject[0] = &initiator;
    gcDoFunction* call = Call(f[0], ScriptCallData{{NumberObject(1.0f)}, -1, {}});
    // The repeats matter: the first pass leaves marked values at each depth, and the later passes
    // must again find each frame empty.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        in.clear();
        out.clear();
        // Removes the mark of the previous pass, so that each pass has to write it anew.
        run.params.pObject[3] = nullptr;
        // The frame returns its own argument 1.0, not the 6.0 returned by the innermost call.
        EXPECT_EQ(call->Evaluate(), 1.0f) << "the outermost frame's own return";
        ASSERT_EQ(in.size(), static_cast<std::size_t>(kChain));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(kChain));
        for (int i = 0; i < kChain; ++i) {
            SCOPED_TRACE(i);
            // The way out meets the frames innermost first.
            const Seen& back = out[static_cast<std::size_t>(kChain - 1 - i)];
            EXPECT_EQ(in[i].event, &f[i]->event);
            EXPECT_EQ(in[i].argument, static_cast<float>(i + 1));
            EXPECT_TRUE(in[i].fresh);
            EXPECT_EQ(in[i].prev, i == 0 ? &run.item : in[i - 1].item);
            // True for f[0] to f[2] and false for f[3] to f[5], as the selector sits on the call
            // of f[3].
            EXPECT_EQ(in[i].params == &run.params, i < 3) << "shared up to the selector, a copy from there";
            EXPECT_EQ(back.item, in[i].item);
            EXPECT_EQ(back.prev, in[i].prev);
            EXPECT_EQ(back.params, in[i].params);
            EXPECT_EQ(back.argument, in[i].argument);
            EXPECT_TRUE(back.kept);
        }
        EXPECT_EQ(in[3].params, in[4].params) << "a call without a selector shares its caller's copy";
        EXPECT_EQ(run.params.pObject[3], &dirt) << "written through the shared record";
        EXPECT_EQ(run.data.fResult, 0.0f);
        EXPECT_EQ(run.data.nFlags, 0u);
        EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, &run.item);
        EXPECT_TRUE(gcScriptCall::CanNest());
    }
}

TEST_F(gcFlowStatementTest, ALogKeepsItsDataAndDoesNothing)
{
    auto* made = static_cast<gcDoLog*>(gcDoLog::New(&m_pool.pool, nullptr));
    EXPECT_TRUE(made->IsDisabled()) << "made disabled";
    Delete(made);

    auto* log = Read<gcDoLog>(LogObject("hello", 7, {xWrite::Probe(1.0f), {}, xWrite::Probe(3.0f)}));
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->IsDisabled()) << "the record's byte clears it";
    // The length is given explicitly because the text has no terminator to stop at.
    EXPECT_EQ(std::string(log->GetText().GetData(), 5), "hello");
    EXPECT_EQ(log->GetText().GetSize(), 5) << "no terminator added";
    EXPECT_EQ(log->GetWord(), 7u);
    tRun run;
    EXPECT_EQ(log->Evaluate(), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    EXPECT_EQ(run.data.nFlags, 0u);

    // A length of 0 or less empties the text and reads no bytes.
    const ScriptObject negative = ScriptRecord(kLogTypeId, 1, ScriptBase::kAction, [](ChunkFileWriter& w) {
        w.S32(-4);
        w.U32(1);
        for (int i = 0; i < 3; ++i) {
            w.NoObject();
        }
    });
    // Reads over the statement filled above, so "hello", the word 7 and the first probe must all
    // be replaced, not merely left unset.
    EXPECT_TRUE(ReadOver(*log, negative));
    EXPECT_EQ(log->GetText().GetSize(), 0);
    EXPECT_EQ(log->GetWord(), 1u);
    EXPECT_EQ(log->GetValue(0), nullptr);

    // A length past the block's end is refused; the record after it still reads.
    const ScriptObject past = ScriptRecord(kLogTypeId, 1, ScriptBase::kAction, [](ChunkFileWriter& w) {
        w.S32(1000);
        w.Bytes("abc", 3);
    });
    const std::vector<Result> results = ReadAll({past, NumberObject(4.0f)});
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(static_cast<gcDoLog*>(results[0].object)->GetText().GetSize(), 0);
    ASSERT_NE(results[1].object, nullptr);
    EXPECT_EQ(static_cast<gcValue*>(results[1].object)->Evaluate(), 4.0f);
}

} // namespace
