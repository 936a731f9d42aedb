/*
 * Drives state machines through messages, changes of state, timers, replication and copying.
 * Machines are linked by parents, and BuildVTable gives a machine a table that leads from an
 * ancestor's slot to the state overriding it; the parent's table has to be whole first. A
 * gcStateInfo is started on a machine and a state, a send walks the handlers, and a change
 * requested meanwhile waits until the outermost send is done, when the exit and enter messages
 * run. Many handlers here write a number to m_log, so the log shows the order of the calls.
 */
#include "game/script/tests/SelectorTestSupport.h"
#include "game/script/tests/StateMachineTestSupport.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "game/core/gcBackgroundLoader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = gcStateHandlerBase::gcKind;

// C is the root machine (a in slot 0, b in slot 1); D derives from C with x (slot 0) overriding
// C.b.
class gcStateMachineTest : public StateMachineTest
{
protected:
    // Every test starts from this pair. C is built before D because D's table begins with its
    // parent's entries, and x is added with b as its base so that it takes over b's entry.
    void SetUp() override
    {
        StateMachineTest::SetUp();
        C = Machine(1);
        a = AddState(C, 0, "a", 1);
        b = AddState(C, 1, "b", 1);
        D = Machine(2, C);
        x = AddState(D, 0, "x", 3, Ref(b));
        C->BuildVTable();
        D->BuildVTable();
    }

    // Flattens a table to pairs of machine and slot for comparing with a literal. Inside a test
    // the name Table means this method, which is why the literals are spelled ::Table.
    static std::vector<std::pair<const gcStateMachine*, int>> Table(const gcStateMachine* m)
    {
        std::vector<std::pair<const gcStateMachine*, int>> out;
        for (int i = 0; i < m->vtable.GetSize(); ++i) {
            out.emplace_back(m->vtable[i].pMachine, m->vtable[i].nIndex);
        }
        return out;
    }

    // Every handler set so far passes the message on once it has run.
    void PassMessagesOn()
    {
        // Wraps the hooks present at the time of the call, so it has to come after the handlers
        // that should pass on; one added later is left as it is. bHandled is cleared after the
        // inner action, so nothing the action does to it can last.
        for (auto& [hook, action] : m_hooks) {
            // The old action is captured by value because the wrapper replaces it in the same
            // place; by reference it would call itself without end.
            action = [inner = action] {
                inner();
                gcEvent::GetCurParams()->bHandled = false;
            };
        }
    }

    gcStateMachine* C = nullptr;
    gcStateMachine* D = nullptr;
    gcState* a = nullptr;
    gcState* b = nullptr;
    gcState* x = nullptr;
};

using Table = std::vector<std::pair<const gcStateMachine*, int>>;

TEST_F(gcStateMachineTest, TheTableMapsEveryAncestorsSlotToItsMostDerivedOverride)
{
    // C has no parent, so entry and slot agree. D starts with C's two entries, where entry 1, C.b,
    // now leads to D's slot 0, and adds its own slot 0 as entry 2.
    EXPECT_EQ(Table(C), (::Table{{C, 0}, {C, 1}}));
    EXPECT_EQ(Table(D), (::Table{{C, 0}, {D, 0}, {D, 0}}));
    // A change to C.b on a record running D lands in D.x.
    gcStateInfo info;
    Start(info, D, a);
    Change(info, Ref(b));
    EXPECT_EQ(info.hPendingState, Ref(x));
    // An empty slot of a machine without a parent is an empty entry.
    gcStateMachine* E = Machine(3);
    AddState(E, 1, "e", 1);
    E->BuildVTable();
    EXPECT_EQ(Table(E), (::Table{{nullptr, -1}, {E, 1}}));
}

TEST_F(gcStateMachineTest, StatesResolveByBothSlotAndTag)
{
    // An id has the slot in its low half and a tag in its high half, so b is 0x10001. The second
    // argument is added to the slot: a's id with 1 finds b, b's id with 1 runs past the end, and
    // b's id with -2 gives slot -1.
    const cSubHandleT<gcState> right(b->nId);
    EXPECT_EQ(C->GetSubObject(right, 0), b);
    EXPECT_EQ(C->GetSubObject(cSubHandleT<gcState>(a->nId), 1), b);
    EXPECT_EQ(C->GetSubObject(cSubHandleT<gcState>(0x70001), 0), nullptr) << "right slot, wrong tag";
    EXPECT_EQ(C->GetSubObject(cSubHandleT<gcState>(0), 0), nullptr);
    EXPECT_EQ(C->GetSubObject(right, 1), nullptr) << "past the end";
    EXPECT_EQ(C->GetSubObject(cSubHandleT<gcState>(0x10005), 0), nullptr);
    EXPECT_TRUE(C->IsValid(right, 0));
    EXPECT_FALSE(C->IsValid(right, -2));
    gcStateRef r;
    C->GetState(7, &r);
    EXPECT_EQ(r, gcStateRef());
}

TEST_F(gcStateMachineTest, AnOverrideReportsTheNameOfTheStateItStandsFor)
{
    // GetName follows the base state, so x answers with b's name; GetOwnName gives the name x was
    // added with. A state without a base, like a, gives its own.
    EXPECT_STREQ(x->GetName(), "b");
    EXPECT_STREQ(x->GetOwnName().Get(), "x");
    char buffer[cName::kSize];
    a->GetName(buffer);
    EXPECT_STREQ(buffer, "a");
}

TEST_F(gcStateMachineTest, FindDerivedStateSearchesTheMachineThenItsAncestors)
{
    // Asked on D, the search looks at D's states first and so finds x for both x and b; nothing in
    // D stands for a, so C answers with a itself.
    EXPECT_EQ(D->FindDerivedState(Ref(x)), Ref(x));
    EXPECT_EQ(D->FindDerivedState(Ref(b)), Ref(x));
    EXPECT_EQ(D->FindDerivedState(Ref(a)), Ref(a));
    EXPECT_EQ(D->FindDerivedState(gcStateRef()), gcStateRef());
    EXPECT_EQ(C->FindDerivedState(Ref(x)), gcStateRef()) << "an ancestor knows no override";
}

TEST_F(gcStateMachineTest, ResetLinksBaseStatesToTheNearestOverrideAndBuildsALateTable)
{
    // E derives from D; its y names C.b, which D overrides with x. E was read before D was loaded.
    D->ClearFlags(cObject::kFlagLoaded);
    gcStateMachine* E = Machine(3, D);
    // Three kinds of base: one that exists and is overridden in D, one with slot and tag 9 that C
    // does not hold, and none at all.
    gcState* y = AddState(E, 0, "y", 5, Ref(b));
    gcState* z = AddState(E, 1, "z", 5, gcStateRef(cHandleT<gcStateMachine>(C), cSubHandleT<gcState>(0x90009)));
    gcState* w = AddState(E, 2, "w", 5);
    E->BuildVTable();
    EXPECT_EQ(E->vtable.GetSize(), 0) << "the parent was not loaded";
    D->AddFlags(cObject::kFlagLoaded);
    E->Reset(nullptr, false);
    EXPECT_EQ(y->hBaseState, Ref(x));
    // A base the ancestors do not hold becomes (parent, 0); one naming no machine gets the parent.
    EXPECT_EQ(z->hBaseState, gcStateRef(cHandleT<gcStateMachine>(D), cSubHandleT<gcState>()));
    EXPECT_EQ(w->hBaseState.GetOwnerHandle(), cHandleT<gcStateMachine>(D));
    // Entries 0 to 2 come from D's table. Entry 1 was C.b and entry 2 D.x; y overrides x, so both
    // lead to E's slot 0. Entries 3 to 5 are E's own slots.
    EXPECT_EQ(Table(E), (::Table{{C, 0}, {E, 0}, {E, 0}, {E, 0}, {E, 1}, {E, 2}}));
    // A change to C.b lands in E.y, the override of the override.
    gcStateInfo info;
    Start(info, E, a);
    Change(info, Ref(b));
    EXPECT_EQ(info.hPendingState, Ref(y));
    // Without a parent every base link is cleared.
    C->Reset(nullptr, false);
    EXPECT_EQ(a->hBaseState, gcStateRef());
}

TEST_F(gcStateMachineTest, ATableFilledWholeIsOnlyReadByItsChildrensBuilds)
{
    // E's slot 0 is empty, so its entry 0 names no state: only the built mark tells that the table is whole.
    gcStateMachine* E = Machine(3);
    AddState(E, 1, "e", 1);
    E->BuildVTable();
    ASSERT_TRUE(E->IsVTableBuilt());
    ASSERT_EQ(Table(E), (::Table{{nullptr, -1}, {E, 1}}));
    const gcStateVTableEntry* storage = &E->vtable[0];
    E->vtable[1].nIndex = 7; // no build writes this
    // A child read later, and a copy of it, build their own tables from E's.
    gcStateMachine* F = Machine(4, E);
    AddState(F, 0, "f", 1, gcStateRef(cHandleT<gcStateMachine>(E), cSubHandleT<gcState>()));
    F->BuildVTable();
    auto* copy = new (&m_pool.pool) gcStateMachine(nullptr);
    copy->SetGUID(cGUID(0x182, 98));
    ASSERT_TRUE(cManager::Add(copy));
    m_machines.push_back(copy);
    copy->AssignCopy(F);
    EXPECT_EQ(&E->vtable[0], storage);
    EXPECT_EQ(E->vtable[1].nIndex, 7);
    EXPECT_EQ(F->vtable.GetSize(), 3);
    EXPECT_TRUE(F->IsVTableBuilt());
}

TEST_F(gcStateMachineTest, TakingAHandlerMovesItOnePlaceForward)
{
    gcStateHandler* first = On(a, User(0), Kind::kConsume);
    gcStateHandler* second = On(a, User(1), Kind::kConsume);
    gcStateInfo info;
    Start(info, C, a);
    // The second handler takes the message from index 1 and swaps with its neighbour, so a handler
    // in frequent use drifts to the front of the search.
    Send(info, User(1));
    EXPECT_EQ(a->pHandlers[0], second);
    EXPECT_EQ(a->pHandlers[1], first);
    // Default handlers too, also past one for the same message that did not apply.
    gcStateDefaultHandler* elsewhere = Default(C, User(2), Kind::kConsume);
    // Limited to b while a is current, so this handler is passed over and the one behind it takes
    // the message. The swap thus changes the order of two handlers for the same message.
    ASSERT_TRUE(elsewhere->onlyInStates.SetSize(1, Ref(b)));
    gcStateDefaultHandler* here = Default(C, User(2), Kind::kConsume);
    Send(info, User(2));
    EXPECT_EQ(C->pDefaultHandlers[0], here);
    EXPECT_EQ(C->pDefaultHandlers[1], elsewhere);
}

TEST_F(gcStateMachineTest, DefaultHandlersApplyByTheStatesTheyNameAndTheirOverrides)
{
    struct Case
    {
        std::vector<const gcState*> only;
        std::vector<const gcState*> except;
        const gcState* current;
        bool applies;
    };
    const Case cases[] = {
        {{b}, {}, x, true},      // onlyInStates names C.b: applies in D.x
        {{b}, {}, a, false},     //
        {{a}, {a}, a, true},     // a non-empty onlyInStates ignores exceptInStates
        {{}, {b}, x, false},     // excluded through the override
        {{}, {b}, a, true},      //
        {{}, {}, nullptr, true}, // both empty: everywhere, also without a state
        {{a}, {}, nullptr, false},
    };
    for (const Case& c : cases) {
        gcStateDefaultHandler handler(nullptr);
        ASSERT_TRUE(handler.onlyInStates.SetSize(static_cast<int>(c.only.size()), gcStateRef()));
        for (std::size_t i = 0; i < c.only.size(); ++i) {
            handler.onlyInStates[static_cast<int>(i)] = Ref(c.only[i]);
        }
        ASSERT_TRUE(handler.exceptInStates.SetSize(static_cast<int>(c.except.size()), gcStateRef()));
        for (std::size_t i = 0; i < c.except.size(); ++i) {
            handler.exceptInStates[static_cast<int>(i)] = Ref(c.except[i]);
        }
        EXPECT_EQ(handler.AppliesIn(c.current != nullptr ? Ref(c.current) : gcStateRef()), c.applies)
            << (c.current != nullptr ? c.current->GetOwnName().Get() : "no state");
    }
}

TEST_F(gcStateMachineTest, MessagesGoToTheStateDefaultsBaseStateThenParentDefaults)
{
    // The numbers are in the order the message has to travel: x itself, D's default handlers, x's
    // base state b, and last the defaults of C.
    Logging(x, User(0), 1);
    LoggingDefault(D, User(0), 2);
    Logging(b, User(0), 3);
    LoggingDefault(C, User(0), 4);
    // Each passes the message on.
    PassMessagesOn();
    gcStateInfo info;
    Start(info, D, x);
    Send(info, User(0));
    EXPECT_EQ(m_log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(gcStateInfo::s_pCurStateInfo, nullptr);
    EXPECT_EQ(gcStateInfo::s_hCurMessage, EntryRef());

    // The parent's default handler answers what nothing else does.
    m_log.clear();
    LoggingDefault(C, User(1), 9);
    Send(info, User(1));
    EXPECT_EQ(m_log, (std::vector<int>{9}));

    // Enter never reaches default handlers.
    m_log.clear();
    LoggingDefault(D, Sys(gcStateMessages::kEnter), 7);
    Logging(a, Sys(gcStateMessages::kEnter), 8);
    Start(info, D, x);
    // Outside a send a change is just recorded; the next send, here of an unrelated message,
    // carries it out and so runs a's enter handler. D's default for the enter message stays
    // silent.
    Change(info, Ref(a));
    Send(info, User(2));
    EXPECT_EQ(info.hCurrentState, Ref(a));
    EXPECT_EQ(m_log, (std::vector<int>{8}));
}

TEST_F(gcStateMachineTest, WithoutAStateOnlyMessageFourGoesToTheDefaults)
{
    LoggingDefault(C, User(0), 1);
    LoggingDefault(C, Sys(gcStateMessages::kNoState), 2);
    gcStateInfo info;
    Start(info, D, nullptr);
    // Without a current state an ordinary message gives 0.0 and reaches no handler, although C has
    // a default for it.
    EXPECT_EQ(Send(info, User(0)), 0.0f);
    EXPECT_TRUE(m_log.empty());
    Send(info, Sys(gcStateMessages::kNoState));
    EXPECT_EQ(m_log, (std::vector<int>{2}));
}

TEST_F(gcStateMachineTest, AParentStatesHandlersAfterTheMachinesDefaults)
{
    // As the parent-handler statement sends: starting at C.b on a record running D.
    Logging(b, User(0), 1);
    LoggingDefault(D, User(0), 2);
    PassMessagesOn();
    gcStateInfo info;
    Start(info, D, x);
    gcEventParams params;
    gcEventStackData data;
    // The walk starts at b, so x is left out. b belongs to the parent, and D's defaults still come
    // before it, which gives 2 and then 1.
    info.Send(b, User(0), params, data);
    EXPECT_EQ(m_log, (std::vector<int>{2, 1}));
}

TEST_F(gcStateMachineTest, SendsAndTheirStaticsNest)
{
    gcStateInfo info;
    Start(info, C, a);
    gcStateInfo* seenInfo = nullptr;
    gcState* seenState = nullptr;
    EntryRef seenMessage;
    Actions(On(a, User(1), Kind::kRunActions), [&] {
        seenInfo = gcStateInfo::s_pCurStateInfo;
        seenState = gcStateInfo::s_pCurState;
        seenMessage = gcStateInfo::s_hCurMessage;
    });
    EntryRef afterNested;
    Actions(On(a, User(0), Kind::kRunActions), [&] {
        // The inner send runs to its end inside the outer handler and sets the statics for itself;
        // afterwards they must hold the outer message again, which afterNested records.
        Send(info, User(1));
        afterNested = gcStateInfo::s_hCurMessage;
    });
    Send(info, User(0));
    EXPECT_EQ(seenInfo, &info);
    EXPECT_EQ(seenState, a);
    EXPECT_EQ(seenMessage, User(1));
    EXPECT_EQ(afterNested, User(0));
    EXPECT_EQ(info.nSendDepth, 0);
    EXPECT_EQ(info.pDeferredChange, nullptr);
}

TEST_F(gcStateMachineTest, AChangeWaitsForTheOutermostSend)
{
    gcStateInfo info;
    Start(info, C, a);
    std::vector<const gcState*> answered;
    Actions(On(a, User(1), Kind::kRunActions), [&] { answered.push_back(a); });
    Actions(On(b, User(1), Kind::kRunActions), [&] { answered.push_back(b); });
    Actions(On(a, User(0), Kind::kRunActions), [&] {
        // The request does not act at once: the nested send right after it must still find a as
        // the current state. Exit of a and enter of b then run, in that order, once the outer send
        // is done.
        Change(*gcStateInfo::s_pCurStateInfo, Ref(b));
        Send(info, User(1));
    });
    Logging(a, Sys(gcStateMessages::kExit), 1);
    Logging(b, Sys(gcStateMessages::kEnter), 2);
    Send(info, User(0));
    EXPECT_EQ(answered, (std::vector<const gcState*>{a})) << "the old state answers the second message";
    EXPECT_EQ(info.hCurrentState, Ref(b));
    EXPECT_EQ(m_log, (std::vector<int>{1, 2}));
}

TEST_F(gcStateMachineTest, ARequestInAnExitHandlerReplacesTheTarget)
{
    gcState* c = AddState(C, 2, "c", 1);
    // SetUp already built the table for two states. It is emptied so that BuildVTable fills it
    // again, now with an entry for c.
    C->vtable.RemoveAll();
    C->BuildVTable();
    gcStateInfo info;
    Start(info, C, a);
    Actions(On(a, Sys(gcStateMessages::kExit), Kind::kRunActions),
            [&] { Change(*gcStateInfo::s_pCurStateInfo, Ref(c)); });
    Logging(b, Sys(gcStateMessages::kEnter), 2);
    Logging(c, Sys(gcStateMessages::kEnter), 3);
    // The change to b starts with a's exit message, whose handler asks for c. The later request
    // wins, so b is never entered and the log holds just 3.
    On(a, User(0), Kind::kChangeState)->hTargetState = Ref(b);
    Send(info, User(0));
    EXPECT_EQ(info.hCurrentState, Ref(c));
    EXPECT_EQ(m_log, (std::vector<int>{3}));
}

TEST_F(gcStateMachineTest, TheCurrentStateUnforcedKeepsAnEarlierRequest)
{
    gcStateInfo info;
    Start(info, C, a);
    Actions(On(a, User(0), Kind::kRunActions), [&] {
        Change(*gcStateInfo::s_pCurStateInfo, Ref(b));
        // a is still current here, so asking for it without force counts as no change at all and
        // leaves the waiting request for b in place.
        Change(*gcStateInfo::s_pCurStateInfo, Ref(a));
    });
    Send(info, User(0));
    EXPECT_EQ(info.hCurrentState, Ref(b));
}

TEST_F(gcStateMachineTest, AForcedChangeReentersWithThePendingTimer)
{
    gcStateInfo info;
    Start(info, C, a);
    info.timer = 50;
    Logging(a, Sys(gcStateMessages::kExit), 1);
    Logging(a, Sys(gcStateMessages::kEnter), 2);
    gcStateHandler* force = On(a, User(0), Kind::kForceState);
    force->hTargetState = Ref(a);
    // Times count 600 to the second, so 2.0 becomes 1200. The old timer value 50 must be gone, and
    // pendingTimer goes back to -1, its value for none, once the change has used it.
    Delay(force, 2.0f);
    Send(info, User(0));
    EXPECT_EQ(m_log, (std::vector<int>{1, 2}));
    EXPECT_EQ(info.hCurrentState, Ref(a));
    EXPECT_EQ(static_cast<int>(info.timer), 1200);
    EXPECT_EQ(static_cast<int>(info.pendingTimer), -1);
}

TEST_F(gcStateMachineTest, DelaysSetTheTimerByKind)
{
    struct Case
    {
        unsigned int kind;
        bool delay;
        float seconds;
        int timer;   // the record's timer afterwards
        bool change; // whether the state changed to b
    };
    // At 600 per second 0.5 gives 300 and 0.25 gives 150. When the state stays, a delay of 0.0
    // becomes 1 and no delay leaves the 77 alone. When it changes, 0.0 stays 0 and no delay gives
    // -1. A delay too large for the range ends at 0x7FFFFFFF rather than wrapping round.
    const Case cases[] = {
        {Kind::kRunActions, true, 0.5f, 300, false},   {Kind::kRunActions, true, 0.0f, 1, false},
        {Kind::kRunActions, true, -1.0f, -600, false}, {Kind::kConsume, true, 0.25f, 150, false},
        {Kind::kRunActions, false, 0.0f, 77, false},   {Kind::kChangeState, true, 0.0f, 0, true},
        {Kind::kChangeState, false, 0.0f, -1, true},   {Kind::kChangeState, true, 1e30f, 0x7FFFFFFF, true},
    };
    for (const Case& c : cases) {
        // Each round puts a new state with one handler into slot 2, so handlers of earlier rounds
        // cannot answer; the table is emptied and built again to match.
        gcState* s = AddState(C, 2, "s", 9);
        gcStateHandler* h = On(s, User(0), c.kind);
        h->hTargetState = Ref(b);
        if (c.delay) {
            Delay(h, c.seconds);
        }
        C->vtable.RemoveAll();
        C->BuildVTable();
        gcStateInfo info;
        Start(info, C, s);
        info.timer = 77;
        EXPECT_EQ(Send(info, User(0)), 0.0f) << c.kind << " " << c.seconds;
        EXPECT_EQ(static_cast<int>(info.timer), c.timer) << c.kind << " " << c.seconds;
        EXPECT_EQ(info.hCurrentState == Ref(b), c.change);
    }
}

TEST_F(gcStateMachineTest, KindsConsumeOrPassTheMessageOn)
{
    gcStateInfo info;
    Start(info, C, a);
    // A change to the current state consumes, writes 0.0 and changes nothing.
    Logging(a, Sys(gcStateMessages::kExit), 1);
    // The target is already current: the handler takes the message, so the default behind it stays
    // silent, but a's exit handler does not run and nothing is left pending.
    On(a, User(0), Kind::kChangeState)->hTargetState = Ref(a);
    LoggingDefault(C, User(0), 2);
    EXPECT_EQ(Send(info, User(0)), 0.0f);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(info.hPendingState, gcStateRef());

    // A kind-1 handler clearing bHandled passes the message on; a fresh handler (kind 4) consumes.
    Actions(On(a, User(1), Kind::kRunActions), [] { gcEvent::GetCurParams()->bHandled = false; });
    gcStateHandler* fresh = static_cast<gcStateHandler*>(gcStateHandler::New(&m_pool.pool, b));
    EXPECT_EQ(fresh->nKind, Kind::kConsume);
    fresh->hMessage = User(1);
    ASSERT_TRUE(b->pHandlers.SetSize(1));
    b->pHandlers[0] = fresh;
    LoggingDefault(C, User(1), 3);
    Start(info, D, x);
    Send(info, User(1));
    EXPECT_EQ(m_log, (std::vector<int>{})) << "x has no handler; D has no defaults; b's fresh handler consumes";
    Start(info, C, a);
    Send(info, User(1));
    EXPECT_EQ(m_log, (std::vector<int>{3}));

    // Unknown kinds and unresolved functions do not consume.
    On(b, User(2), 9);
    On(b, User(2), Kind::kCallFunction);
    LoggingDefault(C, User(2), 4);
    Start(info, C, b);
    Send(info, User(2));
    EXPECT_EQ(m_log, (std::vector<int>{3, 4}));
}

TEST_F(gcStateMachineTest, HandlerStatementsRunOnACopyOfTheStackData)
{
    gcStateFunction* function = static_cast<gcStateFunction*>(gcStateFunction::New(&m_pool.pool, C));
    // Tag 4 and slot 0: the id has to match the slot the function is stored in and the reference
    // used by the handler below.
    function->nId = 0x40000;
    ASSERT_TRUE(C->pFunctions.SetSize(1));
    C->pFunctions[0] = function;
    auto* body = new (&m_pool.pool) tHook(&function->event);
    function->event.GetStatements().Append(body);
    m_hooks[body] = [] {
        // The hook writes to the stack data of the running event. That is a copy, so the caller's
        // fVar[0] stays 0, while fResult comes back as the value of Send.
        gcEvent::GetCurStackData()->fVar[0] = 5.0f;
        gcEvent::GetCurStackData()->fResult = 2.5f;
    };
    gcStateHandler* call = On(a, User(0), Kind::kCallFunction);
    call->hFunction = gcStateFunctionRef(cHandleT<gcStateMachine>(C), cSubHandleT<gcStateFunction>(0x40000));
    gcStateInfo info;
    Start(info, C, a);
    gcEventParams params;
    gcEventStackData data;
    EXPECT_EQ(info.Send(User(0), params, data), 2.5f);
    EXPECT_EQ(data.fVar[0], 0.0f);
    // With events off nothing is sent at all.
    gcEvent::s_nEnableEvents = 0;
    EXPECT_EQ(info.Send(User(0), params, data), 0.0f);
}

TEST_F(gcStateMachineTest, TheUpdateUnhandledBitFollowsTheUpdateMessage)
{
    gcStateInfo info;
    Start(info, C, a);
    Send(info, Sys(gcStateMessages::kUpdate));
    // Nothing answers the update message here, which sets the bit. The change to b clears it, and
    // once b consumes updates the bit stays clear.
    EXPECT_TRUE(info.IsUpdateUnhandled());
    On(a, User(0), Kind::kChangeState)->hTargetState = Ref(b);
    Send(info, User(0));
    EXPECT_FALSE(info.IsUpdateUnhandled()) << "a change clears it";
    On(b, Sys(gcStateMessages::kUpdate), Kind::kConsume);
    Send(info, Sys(gcStateMessages::kUpdate));
    EXPECT_FALSE(info.IsUpdateUnhandled());
}

TEST_F(gcStateMachineTest, TheDeferredChangeKeepsItsOwnTextAndTransform)
{
    gcStateInfo info;
    Start(info, C, a);
    std::u16string seenText;
    mVec3 seenOrigin{};
    Actions(On(b, Sys(gcStateMessages::kEnter), Kind::kRunActions), [&] {
        const gcEventParams* p = gcEvent::GetCurParams();
        seenText = p->pText != nullptr ? std::u16string(p->pText) : u"<none>";
        seenOrigin = p->pTransform != nullptr ? p->pTransform->origin : mVec3{};
    });
    Actions(On(a, User(0), Kind::kRunActions), [&] {
        // The requester's text and frame are gone by the time the change runs.
        char16_t text[gcEventParams::kTextSize] = u"hello";
        mOCS frame = mOCS::Identity();
        frame.origin = mVec3(1.0f, 2.0f, 3.0f);
        gcEventParams params;
        params.pText = text;
        params.pTransform = &frame;
        gcEventStackData data;
        // The request has to take its own copies now: the next two lines overwrite text and frame,
        // and both go out of scope before the change runs at the end of the outer send. The enter
        // handler of b must see "hello" and the first origin.
        info.ChangeState(Ref(b), params, data, -1, false);
        text[0] = u'X';
        frame.origin = mVec3(9.0f, 9.0f, 9.0f);
    });
    Send(info, User(0));
    EXPECT_EQ(seenText, u"hello");
    EXPECT_EQ(seenOrigin.x, 1.0f);
    EXPECT_EQ(seenOrigin.z, 3.0f);
}

TEST_F(gcStateMachineTest, ReadTakesTheReplicatedFields)
{
    gcStateInfo info;
    Start(info, D, a);
    // Set so that the read has something to clear. x is made the initial state because a single 1
    // bit in the stream stands for it.
    info.nFlags = gcStateInfo::kFlagUpdateUnhandled;
    D->hInitialState = Ref(x);
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1u, 1, false); // current is initial
    cHandle(C).Write(out);   // pending: C.b
    // A named state travels as its machine's handle and 32 bits of id. The timers follow: a 1 bit
    // alone for none, a 0 bit and a time value otherwise.
    out.Write(b->nId, 32, true);
    out.Write(1u, 1, false); // no timer
    out.Write(0u, 1, false); // a pending timer
    cTimeValue(90).Write(out);
    cInStream in(buffer, sizeof(buffer));
    info.timer = 5;
    info.Read(in);
    EXPECT_EQ(info.hCurrentState, Ref(x));
    // The pending state is taken as sent: b stays b, although D overrides it with x.
    EXPECT_EQ(info.hPendingState, Ref(b));
    EXPECT_EQ(static_cast<int>(info.timer), -1);
    EXPECT_EQ(static_cast<int>(info.pendingTimer), 90);
    EXPECT_FALSE(info.IsUpdateUnhandled());

    // A reference to anything but a state machine reads as none.
    unsigned char other[64] = {};
    cOutStream out2(other, sizeof(other));
    out2.Write(0u, 1, false);
    // m_system is an enumeration, not a state machine, so the handle must not be accepted as an
    // owner.
    cHandle(m_system).Write(out2);
    out2.Write(a->nId, 32, true);
    cInStream in2(other, sizeof(other));
    info.Read(in2);
    EXPECT_EQ(info.hCurrentState.GetOwnerHandle(), cHandleT<gcStateMachine>());
    // Nothing is read without a machine.
    gcStateInfo idle;
    cInStream in3(buffer, sizeof(buffer));
    idle.Read(in3);
    EXPECT_EQ(in3.GetPosition(), 0);
}

TEST_F(gcStateMachineTest, ReadTakesOnlyStatesOfTheMachinesOwnChain)
{
    gcStateMachine* U = Machine(31);
    gcState* u = AddState(U, 0, "u", 1);
    U->BuildVTable();
    struct Case
    {
        const char* what;
        cHandle machine;
        unsigned int sub;
        bool kept;
    };
    // D's chain is D and C, so x and b are kept. u belongs to neither machine, and 0x7777 would be
    // slot 0x7777 of D, far past its one state; both must come out as empty references.
    const Case cases[] = {
        {"a state of the machine itself", cHandle(D), x->nId, true},
        {"a state of an ancestor", cHandle(C), b->nId, true},
        {"a state of an unrelated machine", cHandle(U), u->nId, false},
        {"a slot of the machine that holds no state", cHandle(D), 0x7777u, false},
    };
    for (const Case& c : cases) {
        gcStateInfo info;
        Start(info, D, a);
        unsigned char buffer[64] = {};
        cOutStream out(buffer, sizeof(buffer));
        out.Write(0u, 1, false); // current named
        c.machine.Write(out);
        out.Write(c.sub, 32, true);
        c.machine.Write(out); // pending: the same
        out.Write(c.sub, 32, true);
        out.Write(1u, 1, false);
        // The two 1 bits mean no timer and no pending timer. They are found in place only if a
        // refused reference is still read at its full width.
        out.Write(1u, 1, false);
        cInStream in(buffer, sizeof(buffer));
        info.Read(in);
        const gcStateRef named(cHandleT<gcStateMachine>(c.machine), cSubHandleT<gcState>(c.sub));
        const gcStateRef expected = c.kept ? named : gcStateRef();
        EXPECT_EQ(info.hCurrentState, expected) << c.what;
        EXPECT_EQ(info.hPendingState, expected) << c.what;
        // The fields after the references are still read in step.
        EXPECT_EQ(static_cast<int>(info.timer), -1) << c.what;
        EXPECT_EQ(static_cast<int>(info.pendingTimer), -1) << c.what;
    }
}

TEST_F(gcStateMachineTest, ACopiedStateRetargetsReferencesIntoItsOwnMachine)
{
    gcStateMachine* A = Machine(10);
    gcState* s = AddState(A, 0, "s", 2);
    gcStateHandler* own = On(s, User(0), Kind::kChangeState);
    own->hTargetState = gcStateRef(cHandleT<gcStateMachine>(A), cSubHandleT<gcState>(0x20000));
    own->hFunction = gcStateFunctionRef(cHandleT<gcStateMachine>(A), cSubHandleT<gcStateFunction>(7));
    gcStateHandler* foreign = On(s, User(1), Kind::kChangeState);
    foreign->hTargetState = Ref(b);
    Delay(foreign, 1.5f);
    A->BuildVTable();

    gcStateMachine* B = Machine(11);
    ASSERT_TRUE(B->pStates.SetSize(1));
    B->pStates[0] = static_cast<gcState*>(s->Copy(&m_pool.pool, B));
    ASSERT_NE(B->pStates[0], nullptr);
    const gcState* copy = B->pStates[0];
    ASSERT_EQ(copy->pHandlers.GetSize(), 2);
    // Owner A becomes B while the state part 0x20000 stays. The function reference moves too, even
    // though A holds no function for it.
    EXPECT_EQ(copy->pHandlers[0]->hTargetState, gcStateRef(cHandleT<gcStateMachine>(B), cSubHandleT<gcState>(0x20000)));
    EXPECT_EQ(copy->pHandlers[0]->hFunction.GetOwnerHandle(), cHandleT<gcStateMachine>(B));
    EXPECT_EQ(copy->pHandlers[1]->hTargetState, Ref(b));
    ASSERT_NE(static_cast<gcExpression*>(copy->pHandlers[1]->pDelay), nullptr);
    EXPECT_NE(static_cast<gcExpression*>(copy->pHandlers[1]->pDelay), static_cast<gcExpression*>(foreign->pDelay));
    EXPECT_STREQ(copy->GetName(), "s");
}

TEST_F(gcStateMachineTest, ACopiedMachineBuildsItsOwnTable)
{
    D->hInitialState = Ref(x);
    LoggingDefault(D, User(0), 1);
    auto* copy = new (&m_pool.pool) gcStateMachine(nullptr);
    copy->SetGUID(cGUID(0x182, 99));
    ASSERT_TRUE(cManager::Add(copy));
    m_machines.push_back(copy);
    copy->AssignCopy(D);
    // The copy has the same parent as D and stands beside it rather than under it. Its reference
    // to D's own state becomes one to the copy, and its table shows copy where D's shows D.
    EXPECT_EQ(copy->hParent, cHandleT<gcStateMachine>(C));
    EXPECT_EQ(copy->hInitialState.GetOwnerHandle(), cHandleT<gcStateMachine>(copy));
    EXPECT_EQ(Table(copy), (::Table{{C, 0}, {copy, 0}, {copy, 0}}));
    ASSERT_EQ(copy->pDefaultHandlers.GetSize(), 1);
    EXPECT_NE(copy->pDefaultHandlers[0], D->pDefaultHandlers[0]);
    EXPECT_EQ(copy->pDefaultHandlers[0]->GetOwner(), copy);
}

TEST_F(gcStateMachineTest, ReferenceVisitsFollowFieldOrder)
{
    gcStateHandler* h = On(x, User(0), Kind::kChangeState);
    h->hTargetState = Ref(a);
    tVisits visits;
    D->VisitReferences(0, nullptr, tNoteVisit, &visits, 0);
    const auto at = [&](cBase* referrer, cBase* object) {
        const auto it = std::find(visits.begin(), visits.end(), std::make_pair(referrer, object));
        return it == visits.end() ? -1 : static_cast<int>(it - visits.begin());
    };
    ASSERT_FALSE(visits.empty());
    // D itself is visited first, with no referrer. Its parent follows, then x and right after x
    // the machine of its base state; the handler's message comes before its target.
    EXPECT_EQ(visits[0], std::make_pair(static_cast<cBase*>(nullptr), static_cast<cBase*>(D)));
    EXPECT_EQ(at(D, C), 1) << "the parent first";
    const int state = at(D, x);
    ASSERT_GT(state, 1);
    EXPECT_EQ(at(x, C), state + 1) << "the base state's machine";
    const int handler = at(x, h);
    EXPECT_GT(handler, state);
    EXPECT_EQ(at(h, m_user), handler + 1) << "the message's enumeration";
    EXPECT_GT(at(h, C), handler);
}

TEST_F(gcStateMachineTest, LoopedDataEndsEveryWalk)
{
    // A machine its own ancestor, and two machines each the other's parent.
    gcStateMachine* self = Machine(20);
    self->hParent = cHandleT<gcStateMachine>(self);
    gcState* s = AddState(self, 0, "s", 1, gcStateRef(cHandleT<gcStateMachine>(self), cSubHandleT<gcState>(0x10000)));
    gcStateMachine* P = Machine(21);
    gcStateMachine* Q = Machine(22, P);
    // The loop can be closed once both machines exist. In a loop there is no machine to build
    // first, so no table gets made, and each walk along parents or base states must end by itself.
    P->hParent = cHandleT<gcStateMachine>(Q);
    gcState* p = AddState(P, 0, "p", 1);
    gcState* q = AddState(Q, 0, "q", 1, Ref(p));
    p->hBaseState = Ref(q); // a ring of base states across the loop
    for (gcStateMachine* m : {self, P, Q}) {
        m->BuildVTable();
        EXPECT_EQ(m->vtable.GetSize(), 0) << "no order to build in";
        m->Reset(nullptr, false);
    }
    EXPECT_EQ(self->FindDerivedState(Ref(a)), gcStateRef());
    EXPECT_FALSE(gcStateMachine::DerivesFrom(Ref(p), Ref(a)));
    EXPECT_NE(p->GetName(), nullptr);
    LoggingDefault(P, User(0), 1);
    LoggingDefault(Q, User(0), 2);
    PassMessagesOn();
    gcStateInfo info;
    Start(info, Q, q);
    Send(info, User(0));
    EXPECT_EQ(m_log, (std::vector<int>{2, 1})) << "each machine once";
    Change(info, Ref(p));
    EXPECT_EQ(info.hPendingState, gcStateRef());
    Start(info, self, s);
    Send(info, User(0));
    EXPECT_EQ(info.nSendDepth, 0);
}

TEST_F(gcStateMachineTest, AStateOutsideTheMachineChainEndsTheDispatch)
{
    gcStateMachine* U = Machine(30);
    gcState* u = AddState(U, 0, "u", 1);
    Logging(u, User(0), 1);
    LoggingDefault(C, User(0), 2);
    PassMessagesOn();
    U->BuildVTable();
    gcStateInfo info;
    Start(info, D, x);
    gcEventParams params;
    gcEventStackData data;
    info.Send(u, User(0), params, data);
    EXPECT_EQ(m_log, (std::vector<int>{2})) << "only the chain's defaults; u is never asked";
    // A change into an unrelated machine does nothing, though its slot exists in D's table.
    Change(info, Ref(u));
    EXPECT_EQ(info.hPendingState, gcStateRef());
}

TEST_F(gcStateMachineTest, AMachineBuildsOnlyOnAWholeParentTable)
{
    // G is not loaded yet; P (two states) derives from it, Q from P, R (no states) from Q, S from R.
    gcStateMachine* G = Machine(40);
    AddState(G, 0, "g", 1);
    G->ClearFlags(cObject::kFlagLoaded);
    gcStateMachine* P = Machine(41, G);
    gcState* p0 = AddState(P, 0, "p0", 1);
    gcState* p1 = AddState(P, 1, "p1", 1);
    gcStateMachine* Q = Machine(42, P);
    gcState* q0 = AddState(Q, 0, "q0", 1);
    AddState(Q, 1, "q1", 1);
    gcStateMachine* R = Machine(43, Q);
    gcStateMachine* S = Machine(44, R);
    AddState(S, 0, "s", 1);
    for (gcStateMachine* m : {P, Q, R, S}) {
        m->BuildVTable();
        // One ancestor not yet loaded at the top is enough to hold up the whole line. A table
        // built from Q's own states alone would have q1 at entry 1.
        EXPECT_EQ(m->vtable.GetSize(), 0) << m->GetName().Get();
        EXPECT_FALSE(m->IsVTableBuilt()) << m->GetName().Get();
    }
    // A change to P.p1 on an owner of Q finds no table, not Q's q1.
    gcStateInfo info;
    Start(info, Q, q0);
    Change(info, Ref(p1));
    EXPECT_EQ(info.hPendingState, gcStateRef());
    // Once G is in, the whole chain builds, the empty R included, and the change lands.
    G->AddFlags(cObject::kFlagLoaded);
    // Building S builds its ancestors on the way. Q gets 1 + 2 + 2 = 5 entries, R has no states
    // and keeps those 5, and S adds one for 6.
    S->BuildVTable();
    EXPECT_EQ(Table(Q), (::Table{{G, 0}, {P, 0}, {P, 1}, {Q, 0}, {Q, 1}}));
    EXPECT_EQ(R->vtable.GetSize(), 5);
    EXPECT_EQ(S->vtable.GetSize(), 6);
    EXPECT_TRUE(S->IsVTableBuilt());
    Change(info, Ref(p1));
    EXPECT_EQ(info.hPendingState, Ref(p1));
    Change(info, Ref(p0));
    EXPECT_EQ(info.hPendingState, Ref(p0));
}

TEST_F(gcStateMachineTest, AChangeLandsOnlyInAStateThatStandsForItsTarget)
{
    // F derives from E, which holds no states (as one whose data failed): F's table is its own two states.
    gcStateMachine* E = Machine(50);
    gcStateMachine* F = Machine(51, E);
    gcState* f0 = AddState(F, 0, "f0", 1);
    gcState* f1 = AddState(F, 1, "f1", 1);
    F->BuildVTable();
    // E adds no entries, so F's states begin at entry 0. A reference to slot 1 of E therefore
    // computes entry 1, f1, which does not stand for it; the target itself has to be checked as
    // well.
    ASSERT_EQ(Table(F), (::Table{{F, 0}, {F, 1}}));
    // Each target computes slot 1, which holds f1.
    const struct
    {
        const char* what;
        gcStateRef target;
        gcStateRef lands;
    } kCases[] = {
        {"a state its machine does not hold", gcStateRef(cHandleT<gcStateMachine>(E), cSubHandleT<gcState>(0x10001)),
         gcStateRef()},
        {"the right slot with a wrong tag", gcStateRef(cHandleT<gcStateMachine>(F), cSubHandleT<gcState>(0x70001)),
         gcStateRef()},
        {"the state itself", Ref(f1), Ref(f1)},
    };
    for (const auto& c : kCases) {
        gcStateInfo info;
        Start(info, F, f0);
        Change(info, c.target);
        EXPECT_EQ(info.hPendingState, c.lands) << c.what;
    }
}

TEST_F(gcStateMachineTest, EnterHandlersChangingInACycleStopAfterABoundedNumberOfRounds)
{
    int enters = 0;
    Actions(On(a, Sys(gcStateMessages::kEnter), Kind::kRunActions), [&] {
        ++enters;
        Change(*gcStateInfo::s_pCurStateInfo, Ref(b));
    });
    Actions(On(b, Sys(gcStateMessages::kEnter), Kind::kRunActions), [&] {
        ++enters;
        Change(*gcStateInfo::s_pCurStateInfo, Ref(a));
    });
    // Starts the cycle: b's enter asks for a and a's enter asks for b. A round runs one enter
    // handler, so the count equals the limit; the request left over is taken up by the next send,
    // which runs as many again.
    On(a, User(0), Kind::kChangeState)->hTargetState = Ref(b);
    gcStateInfo info;
    Start(info, C, a);
    Send(info, User(0));
    EXPECT_EQ(enters, gcStateInfo::kMaxChangeRounds);
    EXPECT_NE(info.hPendingState, gcStateRef()) << "the change left runs at the next send";
    Send(info, User(1));
    EXPECT_EQ(enters, 2 * gcStateInfo::kMaxChangeRounds);
}

TEST_F(gcStateMachineTest, SystemMessagesComeFromTheGameOrWhileItLoadsFromTheLoadingPoolsFactory)
{
    EXPECT_EQ(gcStateMessages::GetEntry(gcStateMessages::kUpdate), m_system->Get(2));
    // While the game loads, the enumeration (1, 2) of the loading pool's factory answers.
    auto* loading =
        static_cast<gcEnumeration*>(m_factory->CreateObject(gcEnumeration::Type(), cGUID(1, 2), false, 0, false));
    ASSERT_NE(loading, nullptr);
    // A switch on a shared object: it is turned off again below, after the pool's owner is
    // cleared, so that what follows sees the normal lookup.
    gcBackgroundLoader::Get().SetGameLoad(true);
    // While the flag is on, m_system does not fill in: without a factory on the loading pool the
    // entry is empty.
    EXPECT_EQ(gcStateMessages::GetEntry(gcStateMessages::kExit), gcEnumeration::EntryRef()) << "no factory yet";
    m_game->GetLoadingPool().SetOwner(m_factory);
    EXPECT_EQ(gcStateMessages::GetEntry(gcStateMessages::kExit).GetOwnerHandle(), cHandleT<gcEnumeration>(loading));
    m_game->GetLoadingPool().SetOwner(nullptr);
    gcBackgroundLoader::Get().SetGameLoad(false);
    // Without a game, or without its reference, there are none.
    m_game->SetReference(gcGame::kRefSystemMessages, nullptr);
    EXPECT_EQ(gcStateMessages::GetEntry(gcStateMessages::kEnter), gcEnumeration::EntryRef());
    gcStateInfo info;
    Start(info, C, a);
    Logging(a, User(0), 1);
    Send(info, User(0));
    EXPECT_EQ(m_log, (std::vector<int>{1})) << "other messages still go";
}

} // namespace
