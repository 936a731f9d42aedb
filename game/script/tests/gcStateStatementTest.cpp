/*
 * Checks how script statements that change state, hand a message to a parent state's handler or
 * call a state function behave at run time. A test builds statement records, has them read into
 * handlers of small state machines, delivers a message and compares the log, the arguments and the
 * resulting state. Where a statement's own value matters, the test keeps a pointer to it and
 * evaluates it from a hook that runs during the delivery. The log, the probe count and the request
 * count are static, so they are not tied to one fixture object.
 */
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/states/gcDoChangeState.h"
#include "game/script/states/gcDoStateFunction.h"
#include "game/script/statements/gcScriptCall.h"
#include "game/script/tests/ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace snowtools;
using Log = std::vector<unsigned int>;

// M runs A; a handler of A for user message 0 holds the statement under test. Exits of A, B and C log 10,
// 11 and 12, enters 20, 21 and 22.
class gcStateStatementTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        MakeMachines();
    }

    // Sys(1) is the exit message and Sys(0) the enter message. No two handlers share a number, so
    // the log shows both which states were left or entered and in what order.
    void LogChanges()
    {
        unsigned int tag = 0;
        for (gcState* state : {A, B, C}) {
            Handle(state, Sys(1), {xWrite::Record(10 + tag)});
            Handle(state, Sys(0), {xWrite::Record(20 + tag)});
            ++tag;
        }
    }

    // A change-state statement in a handler of A (target set by code: the tests' factory holds no
    // machines).
    gcDoChangeState* ChangeIn(gcState* state, const gcStateRef& target, ScriptObject delay = {},
                              const ScriptCallData& call = {}, bool force = false)
    {
        // The record carries an empty target, which is replaced below once the statement has been
        // read. The statement stays in the handler, so a test can alter it through the returned
        // pointer and deliver again.
        gcStateHandler* handler = Handle(state, {ChangeStateObject(SubRefData{}, delay, call, force)});
        auto* statement = FirstStatement<gcDoChangeState>(handler);
        EXPECT_NE(statement, nullptr);
        statement->target = target;
        return statement;
    }

    // A state function of M in slot 0 whose body the records write.
    gcStateFunction* StateFunction(const std::vector<ScriptObject>& body)
    {
        auto* function = static_cast<gcStateFunction*>(gcStateFunction::New(&m_pool.pool, M));
        // This id is what a sub-handle has to match: the low half is slot 0 and the high half is
        // the tag 1.
        function->nId = 0x10000;
        EXPECT_TRUE(M->pFunctions.SetSize(1));
        M->pFunctions[0] = function;
        ReadStatements(function->event.GetStatements(), body);
        return function;
    }
};

// A delay is multiplied by 600 to give ticks, so 0.5 becomes 300 and a third becomes 200. A
// negative delay is not clamped: -0.25 gives -150, so a missing delay is the value -1 and not just
// any negative timer.
TEST_F(gcStateStatementTest, TheDelayBecomesTicksAndNoneIsMinusOne)
{
    const struct
    {
        ScriptObject delay;
        int ticks;
    } cases[] = {{NumberObject(0.5f), 300}, {{}, -1}, {NumberObject(1.0f / 3.0f), 200}, {NumberObject(-0.25f), -150}};
    for (const auto& c : cases) {
        Start(m_info, M, A);
        // ChangeIn adds a handler on every turn. Without this, A would still hold the changes of
        // the earlier cases for the same message.
        A->pHandlers.RemoveAll();
        gcDoChangeState* statement = ChangeIn(A, Ref(B), c.delay);
        // The handler has no return statement, so the delivery yields 0 even though the change
        // itself evaluates to 1. The new state and its timer are already in place when Deliver
        // returns.
        EXPECT_EQ(Deliver(), 0.0f);
        EXPECT_EQ(m_info.hCurrentState, Ref(B));
        EXPECT_EQ(static_cast<int>(m_info.timer), c.ticks);
        EXPECT_EQ(statement->GetType(), gcDoChangeState::Type());
    }
}

TEST_F(gcStateStatementTest, TwoChangesInOneHandlerEnterTheSecondStateOnceAfterTheHandler)
{
    LogChanges();
    // The counter is static and may hold requests from earlier tests, so it starts from zero here.
    gcDoChangeState::s_nRequests = 0;
    gcStateHandler* handler =
        Handle(A, {ChangeStateObject(SubRefData{}, {}), ChangeStateObject(SubRefData{}, {}), xWrite::Record(1)});
    auto* first = FirstStatement<gcDoChangeState>(handler);
    first->target = Ref(B);
    static_cast<gcDoChangeState*>(first->GetNext())->target = Ref(C);
    Deliver();
    // The record after both changes logs 1 first, so a change waits until the handler has
    // finished. Then A exits (10) and C enters (22). B logs neither 21 nor 11, because the second
    // request replaced the first, yet both requests are counted.
    EXPECT_EQ(tRecord::s_log, (Log{1, 10, 22}));
    EXPECT_EQ(m_info.hCurrentState, Ref(C));
    EXPECT_EQ(gcDoChangeState::s_nRequests, 2);
}

TEST_F(gcStateStatementTest, TheCurrentStateChangesOnlyWhenForced)
{
    LogChanges();
    gcDoChangeState* statement = ChangeIn(A, Ref(A));
    Deliver();
    EXPECT_TRUE(tRecord::s_log.empty()) << "no messages without the force flag";
    statement->bForce = true;
    Deliver();
    EXPECT_EQ(tRecord::s_log, (Log{10, 20})) << "exit, then enter";
    EXPECT_EQ(m_info.hCurrentState, Ref(A));
}

// With no delivery there is no machine to change, so the statement returns 0 before it evaluates
// its delay or its argument. Both are probes, which is why a count of zero covers the two of them.
TEST_F(gcStateStatementTest, OutsideADeliveryNothingHappens)
{
    ScriptCallData call;
    call.arguments = {xWrite::Probe(1.0f)};
    auto* statement = Read<gcDoChangeState>(ChangeStateObject(SubRefData{}, xWrite::Probe(0.5f), call));
    statement->target = Ref(B);
    tRun run;
    EXPECT_EQ(statement->Evaluate(), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

TEST_F(gcStateStatementTest, ATargetThatDoesNotResolveIsIgnoredAndStillGivesOne)
{
    gcDoChangeState* statement = ChangeIn(A, gcStateRef(cHandleT<gcStateMachine>(M), cSubHandleT<gcState>(0x10009)));
    // Starting from -1 tells a hook that never ran apart from a statement that gave 0 or 1.
    float result = -1.0f;
    m_hook = [&] { result = statement->Evaluate(); };
    Handle(A, User(1), {xWrite::Hook()});
    m_info.Send(User(1), m_params, m_data);
    EXPECT_EQ(result, 1.0f);
    EXPECT_EQ(m_info.hCurrentState, Ref(A));
    EXPECT_EQ(m_info.hPendingState, gcStateRef());
}

// The hook sits in B's enter handler, so it sees what arrives with the change. Argument slots left
// empty become 0, and the sender's 99 in slot 1 does not come through.
TEST_F(gcStateStatementTest, ArgumentsAndParametersTravelWithTheChangeButNotTheText)
{
    std::vector<float> args;
    std::u16string text;
    cBase* object = nullptr;
    Handle(B, Sys(0), {xWrite::Hook()});
    m_hook = [&] {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        args.assign(data->fArg, data->fArg + gcEventStackData::kNumArgs);
        const gcEventParams* params = gcEvent::GetCurParams();
        text = params->pText != nullptr ? params->pText : u"";
        object = params->pObject[3];
    };
    ScriptCallData call;
    call.arguments = {NumberObject(4.0f), {}, NumberObject(6.0f)};
    // Only object slot 3 has a selector. It picks the initiator from the sender's parameters, and
    // the result must show up in slot 3 of what B receives.
    call.params = EventParamsObject({{}, {}, {}, xWrite::Pick(1)});
    gcDoChangeState* statement = ChangeIn(A, Ref(B), {}, call);
    auto* value = new (&m_pool.pool) tText(statement->call.pParams);
    value->m_text = u"selector's";
    statement->call.pParams->pTextValue.Store(value);
    char16_t own[gcEventParams::kTextSize] = u"sender's";
    tThing initiator(nullptr);
    m_params.pText = own;
    m_params.pObject[0] = &initiator;
    m_data.fArg[1] = 99.0f;
    Deliver();
    EXPECT_EQ(args, (std::vector<float>{4, 0, 6, 0, 0, 0, 0, 0})) << "fresh stack data with the arguments";
    EXPECT_EQ(text, u"sender's") << "the selector's text is not fetched";
    EXPECT_EQ(object, &initiator);
    EXPECT_EQ(m_params.pObject[3], nullptr) << "the sender's parameters are its own";
}

// The machine runs as D, where X overrides B. The target still names M's B, and it is resolved
// against the running machine, so D enters X.
TEST_F(gcStateStatementTest, AChangeToAnOverriddenStateEntersTheOverride)
{
    Start(m_info, D, A);
    ChangeIn(A, Ref(B));
    Deliver();
    EXPECT_EQ(m_info.hCurrentState, Ref(X));
}

TEST_F(gcStateStatementTest, AParentHandlerPassesTheMessageWithTheArgumentsItHolds)
{
    Start(m_info, D, X);
    std::vector<float> args;
    Handle(B, {xWrite::Hook()});
    m_hook = [&] {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        args.assign(data->fArg, data->fArg + gcEventStackData::kNumArgs);
        // Writes into the data the parent sees, to prove below that the sender's slot 0 keeps its
        // 1.
        gcEvent::GetCurStackData()->fArg[0] = -1.0f;
    };
    ScriptCallData call;
    // An empty argument leaves the incoming value alone, unlike in a state change, where it
    // becomes 0. Of the values 1 to 8, only the 3 in slot 2 turns into 9.
    call.arguments = {{}, {}, NumberObject(9.0f)};
    Handle(X, {ParentHandlerObject(call)});
    for (int i = 0; i < gcEventStackData::kNumArgs; ++i) {
        m_data.fArg[i] = static_cast<float>(i + 1);
    }
    Deliver();
    EXPECT_EQ(args, (std::vector<float>{1, 2, 9, 4, 5, 6, 7, 8})) << "only slot 2 changes";
    EXPECT_EQ(m_data.fArg[0], 1.0f) << "the parent works on a copy";
    EXPECT_EQ(m_data.fArg[2], 3.0f);
}

// The statement is evaluated from X's hook, inside the delivery, because its value is what B's
// handler returns.
TEST_F(gcStateStatementTest, AParentHandlerGivesTheParentsResult)
{
    Start(m_info, D, X);
    Handle(B, {ReturnObject(NumberObject(7.0f))});
    Handle(X, {xWrite::Hook()});
    auto* statement = Read<gcDoStateParentHandler>(ParentHandlerObject());
    float result = -1.0f;
    m_hook = [&] { result = statement->Evaluate(); };
    Deliver();
    EXPECT_EQ(result, 7.0f);
}

// A has no base state, so there is no handler to pass the message to. The statement gives 0
// without evaluating its argument, and does the same once the delivery is over.
TEST_F(gcStateStatementTest, AParentHandlerInATopLevelStateOrOutsideADeliveryGivesZero)
{
    Handle(B, {xWrite::Record(1), ReturnObject(NumberObject(7.0f))});
    auto* statement = Read<gcDoStateParentHandler>(ParentHandlerObject({{xWrite::Probe(1.0f)}}));
    float result = -1.0f;
    m_hook = [&] { result = statement->Evaluate(); };
    Handle(A, {xWrite::Hook()});
    Deliver();
    EXPECT_EQ(result, 0.0f);
    EXPECT_TRUE(tRecord::s_log.empty()) << "nothing delivered";
    EXPECT_EQ(tProbe::s_evaluations, 0);
    tRun run;
    EXPECT_EQ(statement->Evaluate(), 0.0f);
}

TEST_F(gcStateStatementTest, ParentHandlersThatCallEachOtherStopAtTheNestingLimit)
{
    // Data whose base states form a ring: X's base is M.B and B's base is D.X.
    B->hBaseState = Ref(X);
    Start(m_info, D, X);
    int calls = 0;
    m_hook = [&] { ++calls; };
    // The hook comes before the parent call, so each run is counted on the way down, before it
    // nests further. CanNest must hold again afterwards, which shows that the depth is given back
    // as the calls return.
    Handle(X, {xWrite::Hook(), ParentHandlerObject()});
    Handle(B, {xWrite::Hook(), ParentHandlerObject()});
    Deliver();
    // The delivered handler's own run counts as the first nesting.
    EXPECT_EQ(calls, gcScriptCall::kMaxDepth);
    EXPECT_TRUE(gcScriptCall::CanNest());
    B->hBaseState = gcStateRef();
}

// Two parent calls in each handler double the runs at every level, so a depth of 3 would already
// give 1 + 2 + 4 = 7 runs. The nesting limit alone does not keep that small, so a work budget ends
// it. The second delivery shows that the budget is renewed each time.
TEST_F(gcStateStatementTest, ParentHandlersThatCallEachOtherTwiceStopWhenTheDeliverysWorkIsSpent)
{
    B->hBaseState = Ref(X);
    Start(m_info, D, X);
    int calls = 0;
    m_hook = [&] { ++calls; };
    Handle(X, {xWrite::Hook(), ParentHandlerObject(), ParentHandlerObject()});
    Handle(B, {xWrite::Hook(), ParentHandlerObject(), ParentHandlerObject()});
    for (int delivery = 0; delivery < 2; ++delivery) {
        calls = 0;
        Deliver();
        EXPECT_EQ(calls, gcEvent::kMaxWork) << "each delivery runs its own share, then returns";
        EXPECT_TRUE(gcScriptCall::CanNest());
    }
    B->hBaseState = gcStateRef();
}

// The arguments 2 and 3 reach the body as Arg(0) and Arg(1) and give 5, with no message being
// delivered.
TEST_F(gcStateStatementTest, AStateFunctionRunsLikeAFunctionWithoutARunningMachine)
{
    StateFunction({ReturnObject(BinaryObject(8, xWrite::Arg(0), xWrite::Arg(1)))});
    ScriptCallData call;
    call.arguments = {NumberObject(2.0f), NumberObject(3.0f)};
    auto* statement = Read<gcDoStateFunction>(StateFunctionCallObject(SubRefData{}, call));
    statement->function = gcStateFunctionRef(cHandleT<gcStateMachine>(M), cSubHandleT<gcStateFunction>(0x10000));
    tRun run;
    EXPECT_EQ(statement->Evaluate(), 5.0f);
    // A sub-handle whose tag differs from the entry's names nothing: no argument is evaluated.
    ScriptCallData probed;
    probed.arguments = {xWrite::Probe(1.0f)};
    auto* wrong = Read<gcDoStateFunction>(StateFunctionCallObject(SubRefData{}, probed));
    // The first two values have slot 0 but the wrong tag, 2 and 0. The last has the right tag but
    // slot 1, while M holds a single function.
    for (unsigned int sub : {0x20000u, 0u, 0x10001u}) {
        wrong->function = gcStateFunctionRef(cHandleT<gcStateMachine>(M), cSubHandleT<gcStateFunction>(sub));
        EXPECT_EQ(wrong->Evaluate(), 0.0f);
    }
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

// The originals sit in a state of M, and the copies get a parent inside D. References to M must
// then name D with the same sub-handle, while a reference to the unrelated machine E stays as it
// was.
TEST_F(gcStateStatementTest, ACopyMovesAReferenceToItsOwnMachineOntoTheCopysMachine)
{
    gcStateMachine* E = Machine(0x72);
    gcDoChangeState* own = ChangeIn(A, Ref(B));
    gcDoChangeState* other = ChangeIn(A, gcStateRef(cHandleT<gcStateMachine>(E), cSubHandleT<gcState>(0x10000)));
    StateFunction({});
    gcStateHandler* handler = Handle(A, {StateFunctionCallObject(SubRefData{})});
    auto* function = FirstStatement<gcDoStateFunction>(handler);
    function->function = gcStateFunctionRef(cHandleT<gcStateMachine>(M), cSubHandleT<gcStateFunction>(0x10000));

    // Copies into a statement list that machine D holds.
    gcStateHandler* home = Handle(X, {});
    // This list belongs to X, a state of D. Passing it to Copy as the parent is what ties the
    // copies to D.
    gcEvent* list = home->pActions;
    auto* ownCopy = static_cast<gcDoChangeState*>(own->Copy(&m_pool.pool, list));
    auto* otherCopy = static_cast<gcDoChangeState*>(other->Copy(&m_pool.pool, list));
    auto* functionCopy = static_cast<gcDoStateFunction*>(function->Copy(&m_pool.pool, list));
    list->GetStatements().Append(ownCopy);
    list->GetStatements().Append(otherCopy);
    list->GetStatements().Append(functionCopy);
    EXPECT_EQ(ownCopy->target, gcStateRef(cHandleT<gcStateMachine>(D), Ref(B).GetSubHandle()));
    EXPECT_EQ(otherCopy->target, other->target);
    EXPECT_EQ(functionCopy->function.Get(), D);
    EXPECT_EQ(functionCopy->function.GetSubHandle().GetWord(), 0x10000u);
    // A copy with no machine above it names none.
    EXPECT_EQ(CopyOf(*own)->target.GetOwnerHandle().GetWord(), 0u);
}

} // namespace
