/*
 * Writes state machine records, reads them into machines and checks what arrives. Sample()
 * describes one machine with a missing state, a function and handlers of both sorts; Read turns
 * such a description into a block and reads it back, and the tests change details of the sample in
 * between. Much of it is about how far damage spreads: a refused machine version or an impossible
 * count fails the read, while a refused part costs that part and the rest must still come from its
 * right place. The last test looks at a handler and a state made without a record.
 */
#include "game/script/tests/StateMachineTestSupport.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace snowtools;

class gcStateMachineRecordTest : public StateMachineTest
{
protected:
    // Has to name the same enumeration that the fixture's User() entries belong to, or the
    // messages compared below would not match.
    RefData UserEnumeration() const
    {
        RefData ref;
        ref.typeId = dWrite::kEnumerationId;
        ref.high = 0x171;
        ref.low = 3;
        return ref;
    }
    // The low half of sub is the entry and the high half its tag: 0x20001 is read back as User(1)
    // and 0x20002 as User(2).
    SubRefData Message(uint32_t sub) const { return SubRefData{UserEnumeration(), sub}; }

    StateMachineData Sample() const
    {
        StateMachineData m;
        StateData s0;
        s0.name = "Idle";
        s0.id = 0x10000;
        StateHandlerData h;
        h.message = Message(0x20001);
        h.kind = 1;
        h.actions = [](ChunkFileWriter& w) {
            w.BeginObject(105, 2);
            w.BeginBlock(1);
            w.U32(0);
            w.EndBlock();
            w.U32(0);
            w.U32(0);
            w.EndBlock();
        };
        h.delay = [](ChunkFileWriter& w) { WriteNumberValue(w, 0.5f); };
        s0.handlers.push_back(h);
        StateData s1;
        // A missing state still takes up its slot, so "Run" sits at index 2, which is also the low
        // half of its id, 0x30002.
        s1.present = false;
        StateData s2;
        s2.name = "Run";
        s2.id = 0x30002;
        m.states = {s0, s1, s2};
        m.functions.push_back(StateFunctionData{true, "Fn", 0x50000, nullptr, 1});
        StateHandlerData d;
        d.message = Message(0x20002);
        d.kind = 2;
        d.target.sub = 0x30002;
        // One entry here and two in the next list, so that swapped lists would show in their
        // sizes.
        d.onlyIn = {SubRefData{RefData{}, 0x10000}};
        d.exceptIn = {SubRefData{RefData{}, 1}, SubRefData{RefData{}, 2}};
        m.defaults.push_back(d);
        m.initial.sub = 0x10000;
        return m;
    }

    // Writes data as one block, reads it into machine and returns whether the reader accepted it.
    // The pointer is dereferenced, so it must not be null.
    bool Read(gcStateMachine* machine, const StateMachineData& data)
    {
        return ReadInto(*machine, [&](ChunkFileWriter& w) { WriteStateMachineBlock(w, data); });
    }
};

TEST_F(gcStateMachineRecordTest, AVersionFourMachineReadsWholeAndBuildsItsTable)
{
    gcStateMachine* m = Machine(1);
    ASSERT_TRUE(Read(m, Sample()));
    EXPECT_STREQ(m->GetName().Get(), "Machine");
    ASSERT_EQ(m->pStates.GetSize(), 3);
    ASSERT_NE(m->pStates[0], nullptr);
    EXPECT_EQ(m->pStates[1], nullptr);
    EXPECT_STREQ(m->pStates[0]->GetName(), "Idle");
    EXPECT_EQ(m->pStates[2]->nId, 0x30002u);
    ASSERT_EQ(m->pStates[0]->pHandlers.GetSize(), 1);
    const gcStateHandler* h = m->pStates[0]->pHandlers[0];
    EXPECT_EQ(h->hMessage, User(1));
    EXPECT_EQ(h->nKind, 1u);
    EXPECT_NE(static_cast<gcEvent*>(h->pActions), nullptr);
    ASSERT_NE(static_cast<gcExpression*>(h->pDelay), nullptr);
    EXPECT_EQ(h->pDelay->Evaluate(), 0.5f);
    ASSERT_EQ(m->pFunctions.GetSize(), 1);
    EXPECT_EQ(m->pFunctions[0]->nId, 0x50000u);
    ASSERT_EQ(m->pDefaultHandlers.GetSize(), 1);
    const gcStateDefaultHandler* d = m->pDefaultHandlers[0];
    EXPECT_EQ(d->nKind, 2u);
    EXPECT_EQ(d->hTargetState.GetSubHandle().GetWord(), 0x30002u);
    EXPECT_EQ(d->onlyInStates.GetSize(), 1);
    EXPECT_EQ(d->exceptInStates.GetSize(), 2);
    EXPECT_EQ(d->exceptInStates[1].GetSubHandle().GetWord(), 2u);
    EXPECT_EQ(m->hInitialState.GetSubHandle().GetWord(), 0x10000u);
    // A machine without a parent has one entry per slot. The missing state gets index -1 instead
    // of being left out, which keeps entry 2 for slot 2.
    ASSERT_EQ(m->vtable.GetSize(), 3);
    EXPECT_EQ(m->vtable[0].pMachine, m);
    EXPECT_EQ(m->vtable[1].nIndex, -1);
    EXPECT_EQ(m->vtable[2].nIndex, 2);

    // Read again over itself: the same objects read in place, a header's absent slot is emptied.
    const gcState* kept = m->pStates[0];
    StateMachineData again = Sample();
    again.states[2].present = false;
    ASSERT_TRUE(Read(m, again));
    EXPECT_EQ(m->pStates[0], kept);
    EXPECT_EQ(m->pStates[2], nullptr);
}

TEST_F(gcStateMachineRecordTest, VersionsThreeAndFourAreTheOnlyOnes)
{
    struct Case
    {
        uint32_t version;
        bool ok;
    };
    // The machine number depends on the version, so a refused version meets a fresh machine; its
    // state list must then still be empty.
    for (const Case& c : {Case{3, true}, Case{4, true}, Case{5, false}, Case{2, false}}) {
        gcStateMachine* m = Machine(10 + c.version);
        StateMachineData data = Sample();
        data.version = c.version;
        EXPECT_EQ(Read(m, data), c.ok) << c.version;
        EXPECT_EQ(m->pStates.GetSize(), c.ok ? 3 : 0) << c.version;
    }
}

TEST_F(gcStateMachineRecordTest, DamagedRecordsFailWithoutLosingStep)
{
    struct Case
    {
        const char* what;
        std::function<void(StateMachineData&)> damage;
    };
    int low = 100;
    {
        StateMachineData data = Sample();
        data.customHeaders = true;
        // A count of 0x7FFFFFFF cannot fit in the bytes that follow, so here the read as a whole
        // fails.
        data.headers = [](ChunkFileWriter& w) { w.U32(0x7FFFFFFF); };
        EXPECT_FALSE(Read(Machine(low++), data)) << "header count past the block";
    }
    // A state, function or handler whose own record is refused costs only itself: it keeps its slot as
    // its read left it, and the machine reads the rest and builds its table.
    const Case refused[] = {
        {"state version 2", [](StateMachineData& m) { m.states[0].version = 2; }},
        {"function version 3", [](StateMachineData& m) { m.functions[0].version = 3; }},
        {"handler base version 4", [](StateMachineData& m) { m.states[0].handlers[0].baseVersion = 4; }},
        {"handler version 2", [](StateMachineData& m) { m.states[0].handlers[0].version = 2; }},
        {"default handler version 1", [](StateMachineData& m) { m.defaults[0].version = 1; }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        StateMachineData data = Sample();
        c.damage(data);
        gcStateMachine* m = Machine(low++);
        // The read succeeds although one part was refused. What comes later in the record is the
        // real check: state 2 with its id and the initial state show that the reader found the
        // start of the next part.
        EXPECT_TRUE(Read(m, data));
        ASSERT_EQ(m->pStates.GetSize(), 3);
        ASSERT_NE(m->pStates[2], nullptr);
        EXPECT_EQ(m->pStates[2]->nId, 0x30002u);
        ASSERT_EQ(m->pFunctions.GetSize(), 1);
        EXPECT_NE(m->pFunctions[0], nullptr);
        ASSERT_EQ(m->pDefaultHandlers.GetSize(), 1);
        EXPECT_NE(m->pDefaultHandlers[0], nullptr);
        EXPECT_EQ(m->hInitialState.GetSubHandle().GetWord(), 0x10000u);
        EXPECT_EQ(m->vtable.GetSize(), 3);
    }
    // A default handler whose count the block cannot hold.
    gcStateDefaultHandler handler(nullptr);
    // Written by hand to get a count that does not fit: the inner block closes first, then 1000
    // entries are claimed where four bytes remain. The list must stay empty and not be sized for
    // the claim.
    const bool ok = ReadInto(handler, [&](ChunkFileWriter& w) {
        w.BeginBlock(2);
        w.BeginBlock(5);
        WriteSubRef(w, SubRefData{});
        w.U32(4);
        WriteSubRef(w, SubRefData{});
        w.NoObject();
        WriteSubRef(w, SubRefData{});
        w.BeginBlock(1);
        w.NoObject();
        w.EndBlock();
        w.EndBlock();
        w.U32(1000);
        w.U32(0);
        w.EndBlock();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(handler.onlyInStates.GetSize(), 0);
}

TEST_F(gcStateMachineRecordTest, AHandlerWhoseNestedBlockClaimsTooMuchCostsOnlyItself)
{
    // The delay value, the delay block or the actions event of the first handler claims an end past the file
    // or inside the next handler: that handler is refused, and the machine's later handlers, states,
    // functions and default handlers are read from their own place.
    const auto number = [](ChunkFileWriter& w) { WriteNumberValue(w, 0.5f); };
    const auto event = [](ChunkFileWriter& w) {
        w.S32(kEventTypeId);
        WriteEmptyEventBlock(w);
    };
    struct Case
    {
        const char* what;
        std::function<void(StateHandlerData&)> damage;
    };
    // These writers run later, inside Read, and hold number and event by reference; both are
    // locals of the test and outlive the calls. The extra sizes 24 and 64 have to end inside the
    // handler that follows, so they depend on how long that handler is when written.
    const Case cases[] = {
        {"delay value past the file",
         [&](StateHandlerData& h) { h.delay = [&](ChunkFileWriter& w) { WriteClaimingMore(w, number, kEndPastTheFile); }; }},
        {"delay value into the next handler",
         [&](StateHandlerData& h) { h.delay = [&](ChunkFileWriter& w) { WriteClaimingMore(w, number, 24); }; }},
        {"delay block past the file", [](StateHandlerData& h) { h.delayBlockExtraEnd = kEndPastTheFile; }},
        {"delay block into the next handler", [](StateHandlerData& h) { h.delayBlockExtraEnd = 24; }},
        {"actions event past the file",
         [&](StateHandlerData& h) { h.actions = [&](ChunkFileWriter& w) { WriteClaimingMore(w, event, kEndPastTheFile); }; }},
        {"actions event into the next handler",
         [&](StateHandlerData& h) { h.actions = [&](ChunkFileWriter& w) { WriteClaimingMore(w, event, 64); }; }},
    };
    int low = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateMachineData data = Sample();
        c.damage(data.states[0].handlers[0]);
        // Follows the damaged handler directly, so it is the first to be misread if the reader
        // goes by the false end.
        StateHandlerData next;
        next.message = Message(0x20002);
        next.kind = 2;
        next.target.sub = 0x30002;
        data.states[0].handlers.push_back(next);
        gcStateMachine* m = Machine(low++);
        EXPECT_TRUE(Read(m, data));
        ASSERT_EQ(m->pStates.GetSize(), 3);
        ASSERT_NE(m->pStates[0], nullptr);
        ASSERT_EQ(m->pStates[0]->pHandlers.GetSize(), 2);
        // The refused handler keeps slot 0, which leaves the one after it at index 1.
        const gcStateHandler* after = m->pStates[0]->pHandlers[1];
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->hMessage, User(2));
        EXPECT_EQ(after->nKind, 2u);
        EXPECT_EQ(after->hTargetState.GetSubHandle().GetWord(), 0x30002u);
        ASSERT_NE(m->pStates[2], nullptr);
        EXPECT_EQ(m->pStates[2]->nId, 0x30002u);
        ASSERT_EQ(m->pFunctions.GetSize(), 1);
        ASSERT_NE(m->pFunctions[0], nullptr);
        EXPECT_EQ(m->pFunctions[0]->nId, 0x50000u);
        ASSERT_EQ(m->pDefaultHandlers.GetSize(), 1);
        ASSERT_NE(m->pDefaultHandlers[0], nullptr);
        EXPECT_EQ(m->pDefaultHandlers[0]->exceptInStates.GetSize(), 2);
        EXPECT_EQ(m->hInitialState.GetSubHandle().GetWord(), 0x10000u);
        EXPECT_EQ(m->vtable.GetSize(), 3);
    }
}

TEST_F(gcStateMachineRecordTest, AFreshHandlerConsumesAndAFreshStateNamesItsMachinesParent)
{
    gcStateHandler handler(nullptr);
    EXPECT_EQ(handler.nKind, gcStateHandlerBase::kConsume);
    gcStateInfo info;
    gcEventParams params;
    // Handled starts as false and the result as 4.0, so the checks below can tell that Process set
    // the one and left the other alone.
    params.bHandled = false;
    gcEventStackData data;
    float result = 4.0f;
    EXPECT_TRUE(handler.Process(&info, params, data, &result));
    EXPECT_EQ(result, 4.0f);
    EXPECT_TRUE(params.bHandled);

    gcStateMachine* parent = Machine(1);
    gcStateMachine* child = Machine(2, parent);
    gcState* state = static_cast<gcState*>(gcState::New(&m_pool.pool, child));
    // With a parent machine, a new state's base is that parent and no state in it.
    EXPECT_EQ(state->hBaseState, gcStateRef(cHandleT<gcStateMachine>(parent), cSubHandleT<gcState>()));
    // The state was not put into child->pStates, so the test deletes it itself.
    delete state;
}

} // namespace
