/*
 * Checks how a message handler is read from its stored block, matched to a message and processed,
 * and what it leaves behind. Tests write a record to bytes and read it back, or build statements
 * directly in the pool, then call Process with the fixture's shared parameters and stack data.
 * What a run did shows in its answer, the result value, the handled flag and the log of executed
 * statements. Process depends on the static event switch, which the fixture puts back to 1 after a
 * test. The last test covers copying a handler into another pool and the order in which a visit
 * reaches what it refers to.
 */
#include "game/script/core/gcMessageHandler.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/tests/SelectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace tWrite;
using EntryRef = gcMessageHandler::EntryRef;
using Log = std::vector<unsigned int>;

// Differs from the values the handlers here produce (0, 2, 4, 5, 6 and 7.5), so a result that
// still equals it shows that Process wrote nothing.
constexpr float kUntouched = 123.0f;

// An event as a polymorphic object.
Body EventObject(const std::vector<Body>& entries)
{
    // Captures the entries by value because the writer runs after this function has returned. The
    // leading word belongs to an object held in a slot; MakeFunction reads straight into an
    // existing event and so writes the body without it.
    return [=](ChunkFileWriter& w) {
        w.S32(105);
        Event(w, entries);
    };
}

// The defaults describe a readable handler with no message, no function and no event, so a test
// sets just the fields it is about.
struct HandlerRecord
{
    dWrite::Ref enumeration;
    uint32_t entry = 0;
    int32_t kind = 0;
    dWrite::Ref function;
    Body event = None();
    uint32_t version = 2;
};

void WriteHandler(ChunkFileWriter& w, const HandlerRecord& r)
{
    // The order of the writes is the layout the reader expects: message enumeration and entry,
    // kind, function, then the event slot. The version sits in the block's header, which lets a
    // test change it without touching the content.
    w.BeginBlock(r.version);
    dWrite::WriteRef(w, r.enumeration);
    w.U32(r.entry);
    w.S32(r.kind);
    dWrite::WriteRef(w, r.function);
    r.event(w);
    w.EndBlock();
}

class gcMessageHandlerTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        // These entries serve as messages. A stored entry of 0x20001 resolves to Get(1), as the
        // read test shows.
        m_messages = MakeList(1, {0x10000, 0x20001, 0x30002});
        // These three values differ from the defaults, so a handler that ran on fresh stack data
        // instead of a copy of the sender's would be noticed.
        m_stack.fResult = 7.5f;
        m_stack.fArg[2] = 3.0f;
        m_stack.enumParams[1] = m_messages->Get(2);
    }
    void TearDown() override
    {
        // The switch is static and outlives the fixture, so a value left by one test would reach
        // the next.
        gcEvent::s_nEnableEvents = 1;
        SelectorTest::TearDown();
    }

    // A handler of kind whose event holds entries (none: an empty slot).
    gcMessageHandler* MakeHandler(int32_t kind, const std::vector<Body>* entries)
    {
        auto* handler = Make<gcMessageHandler>();
        HandlerRecord record;
        record.kind = kind;
        // A null pointer and an empty vector mean different things here: null writes an empty
        // slot, while an empty vector writes an event without statements. Process treats them
        // differently, as the table in EachKindAnswersAsItShould shows.
        record.event = entries != nullptr ? EventObject(*entries) : None();
        EXPECT_TRUE(ReadInto(*handler, [&](ChunkFileWriter& w) { WriteHandler(w, record); }));
        return handler;
    }
    // A function with a handle whose body holds entries.
    gcFunction* MakeFunction(const std::vector<Body>& entries)
    {
        // The function is registered with the manager before a test makes a handle to it, since
        // the handle has to resolve through that registration. Its body goes through written
        // bytes, like a handler's event.
        auto* function = new (&m_pool.pool) gcFunction(nullptr);
        EXPECT_TRUE(cManager::Add(function));
        m_objects.push_back(function);
        ReadBack([&](ChunkFileWriter& w) { Event(w, entries); },
                 [&](cReadBlock&, cFile& file) { EXPECT_TRUE(function->event.Read(file, &m_pool.pool)); });
        return function;
    }
    // Process with the fixture's records; the answer, the result in *result.
    bool Process(const gcMessageHandler& handler, float* result)
    {
        *result = kUntouched;
        // The preset replaces whatever the caller had in its result variable. The parameters are a
        // fixture member, so a change to the handled flag stays visible after the call and carries
        // over to the next one unless the test sets it again.
        return handler.Process(m_params, m_stack, result);
    }

    gcEnumeration* m_messages = nullptr;
    gcEventParams m_params;
    gcEventStackData m_stack;
};

} // namespace

TEST_F(gcMessageHandlerTest, ReadsVersionTwoOnly)
{
    auto* handler = Make<gcMessageHandler>();
    EXPECT_EQ(handler->nKind, 0);
    EXPECT_EQ(handler->message, EntryRef());
    EXPECT_EQ(static_cast<gcEvent*>(handler->pEvent), nullptr);

    HandlerRecord record;
    // Enumeration 1 is the list from SetUp, and entry 0x20001 is its second one, hence the Get(1)
    // expected below.
    record.enumeration = dWrite::EnumerationRef(Guid(1));
    record.entry = 0x20001;
    record.kind = 1;
    record.event = EventObject({Record(1), Record(2)});
    ASSERT_TRUE(ReadInto(*handler, [&](ChunkFileWriter& w) { WriteHandler(w, record); }));
    EXPECT_EQ(handler->message, m_messages->Get(1));
    EXPECT_EQ(handler->nKind, 1);
    EXPECT_TRUE(handler->hFunction.IsNull());
    const gcEvent* event = handler->pEvent;
    ASSERT_NE(event, nullptr);
    // The event must have the handler as its owner and come from the fixture's pool, not from the
    // general heap.
    EXPECT_EQ(event->GetOwner(), handler);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(event), &m_pool.pool);
    EXPECT_FALSE(event->GetStatements().IsEmpty());

    // Another version is skipped whole and changes nothing.
    for (uint32_t version : {1u, 3u}) {
        SCOPED_TRACE(version);
        // The record differs from the handler in kind, message and event, so a partial read would
        // show in one of the checks. Versions 1 and 3 lie on either side of the accepted 2.
        // Comparing the event's address also rules out that it was replaced by an equal one.
        HandlerRecord other;
        other.kind = 2;
        other.version = version;
        EXPECT_FALSE(ReadInto(*handler, [&](ChunkFileWriter& w) { WriteHandler(w, other); }));
        EXPECT_EQ(handler->nKind, 1);
        EXPECT_EQ(handler->message, m_messages->Get(1));
        EXPECT_EQ(static_cast<gcEvent*>(handler->pEvent), event);
    }

    // A function reference that names something else reads as none; an event slot that holds
    // anything but an event, or nothing, leaves the handler without one. Neither fails the handler.
    record.function = dWrite::EnumerationRef(Guid(1));
    record.event = Number(1.0f);
    EXPECT_TRUE(ReadInto(*handler, [&](ChunkFileWriter& w) { WriteHandler(w, record); }));
    EXPECT_TRUE(handler->hFunction.IsNull());
    EXPECT_EQ(static_cast<gcEvent*>(handler->pEvent), nullptr);
    // Fills the slot again so that the empty slot read next has an event to remove.
    record.event = EventObject({});
    EXPECT_TRUE(ReadInto(*handler, [&](ChunkFileWriter& w) { WriteHandler(w, record); }));
    record.event = None();
    EXPECT_TRUE(ReadInto(*handler, [&](ChunkFileWriter& w) { WriteHandler(w, record); }));
    EXPECT_EQ(static_cast<gcEvent*>(handler->pEvent), nullptr);
    delete handler;
}

TEST_F(gcMessageHandlerTest, AnswersAMessageWhenBothWordsMatch)
{
    // Holds the same words as the first two entries of m_messages, so only the enumeration tells
    // the two Get(1) references apart.
    gcEnumeration* other = MakeList(2, {0x10000, 0x20001});
    auto* handler = Make<gcMessageHandler>();
    handler->message = m_messages->Get(1);
    EXPECT_TRUE(handler->Answers(m_messages->Get(1)));
    EXPECT_FALSE(handler->Answers(m_messages->Get(0)));
    // The same entry index in another enumeration is another message.
    EXPECT_FALSE(handler->Answers(other->Get(1)));
    EXPECT_FALSE(handler->Answers(EntryRef()));
    delete handler;
}

TEST_F(gcMessageHandlerTest, NothingHappensWhileEventsAreDisabled)
{
    // Any run of this body would leave a trace: an entry in the log or a result of 2.
    const std::vector<Body> body = {Record(1), Return(Number(2.0f))};
    gcFunction* function = MakeFunction(body);
    for (int32_t kind : {0, 1, 2, 9}) {
        SCOPED_TRACE(kind);
        gcMessageHandler* handler = MakeHandler(kind, &body);
        // Each handler gets both an event and a function, so whichever one its kind uses, there is
        // something that could run.
        handler->hFunction = cHandleT<gcFunction>(function);
        m_params.bHandled = false;
        // Both values count as disabled, so a test for nonzero would not be enough: 2 must stop
        // the handler just as 0 does. Even kind 2, which otherwise just marks the message handled,
        // must leave the flag clear.
        for (int enable : {0, 2}) {
            gcEvent::s_nEnableEvents = enable;
            float result = 0.0f;
            EXPECT_FALSE(Process(*handler, &result));
            EXPECT_EQ(result, kUntouched);
            EXPECT_FALSE(m_params.bHandled);
        }
        gcEvent::s_nEnableEvents = 1;
        delete handler;
    }
    EXPECT_TRUE(tRecord::s_log.empty());
}

TEST_F(gcMessageHandlerTest, EachKindAnswersAsItShould)
{
    const std::vector<Body> records = {Record(1)};
    const std::vector<Body> returns = {Return(Number(5.0f))};
    const std::vector<Body> empty = {};
    struct Row
    {
        const char* name;
        int32_t kind;
        const std::vector<Body>* event;
        bool handledBefore;
        bool answer;
        // Here kUntouched means that Process must not write the result, while 0.0f means that it
        // must write a zero over the preset.
        float result;
        bool handledAfter;
    };
    // For kind 0 the answer is the handled flag as it stands after the run, so the same empty
    // event answers true or false depending on the flag before it. The last three rows have
    // nothing to run: they answer false, write 0 and leave a set flag alone, which shows that
    // their answer does not come from the flag. The 7.5 is the fResult given to the stack data in
    // SetUp.
    const Row rows[] = {
        // Only marking the message handled sets the flag, even when it was clear, and writes nothing.
        {"handled", 2, nullptr, false, true, kUntouched, true},
        // The run's result is the sender's unless a return replaced it.
        {"event", 0, &records, true, true, 7.5f, true},
        {"return", 0, &returns, true, true, 5.0f, true},
        {"no statements", 0, &empty, true, true, 0.0f, true},
        {"no statements, cleared", 0, &empty, false, false, 0.0f, false},
        {"no event", 0, nullptr, true, true, kUntouched, true},
        {"no event, cleared", 0, nullptr, false, false, kUntouched, false},
        {"no function", 1, &returns, true, false, 0.0f, true},
        {"unknown", 3, &returns, true, false, 0.0f, true},
        {"negative", -1, &returns, true, false, 0.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gcMessageHandler* handler = MakeHandler(row.kind, row.event);
        // Set for each row because the row before may have changed it.
        m_params.bHandled = row.handledBefore;
        float result = 0.0f;
        EXPECT_EQ(Process(*handler, &result), row.answer);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(m_params.bHandled, row.handledAfter);
        delete handler;
    }

    // Statements that clear the handled flag, as a script may, make the handler answer false.
    tHook::s_hook = [](const tHook*) {
        gcEvent::GetCurParams()->bHandled = false;
        return 1.0f;
    };
    gcMessageHandler* handler = Make<gcMessageHandler>();
    // Ownership runs from handler to event to statement, and each constructor is given its owner.
    // Storing the event in pEvent hands it to the handler, which then releases it on deletion.
    auto* event = static_cast<gcEvent*>(gcEvent::New(&m_pool.pool, handler));
    event->GetStatements().Append(new (&m_pool.pool) tHook(event));
    handler->pEvent.Store(event);
    m_params.bHandled = true;
    float result = 0.0f;
    EXPECT_FALSE(Process(*handler, &result));
    // The hook returns 1, yet the result is the sender's 7.5: the value of a plain statement is
    // not the result of the run.
    EXPECT_EQ(result, 7.5f);
    EXPECT_FALSE(m_params.bHandled);
    delete handler;
}

TEST_F(gcMessageHandlerTest, AFunctionHandlerRunsTheFunctionWhileItLives)
{
    // Record(5) stands after the return and must not run, so the log holds just 4. The handler's
    // own event would add a 1, which shows that kind 1 leaves it alone.
    gcFunction* function = MakeFunction({Record(4), Return(Number(4.0f)), Record(5)});
    const std::vector<Body> own = {Record(1)};
    gcMessageHandler* handler = MakeHandler(1, &own);
    handler->hFunction = cHandleT<gcFunction>(function);
    float result = 0.0f;
    EXPECT_TRUE(Process(*handler, &result));
    EXPECT_EQ(result, 4.0f);
    EXPECT_EQ(tRecord::s_log, (Log{4}));

    // Once the function is gone its handle resolves to nothing.
    Destroy(function);
    // With the function gone the handler acts like the "no function" row above: it answers false
    // and writes 0, and its own event does not step in.
    EXPECT_FALSE(Process(*handler, &result));
    EXPECT_EQ(result, 0.0f);
    delete handler;
}

// The handler runs on a copy of the sender's stack data: what its statements do to flags, variables,
// objects and parameters stays there.
TEST_F(gcMessageHandlerTest, TheSendersStackDataIsNeverChanged)
{
    cObject* thing = MakeThing();
    m_stack.pObjects[3] = thing;
    // Gathers the address of the stack data of each run, to be compared with the sender's at the
    // end.
    std::vector<const gcEventStackData*> seen;
    tHook::s_hook = [&](const tHook*) {
        gcEventStackData* data = gcEvent::GetCurStackData();
        seen.push_back(data);
        EXPECT_EQ(gcEvent::GetCurParams(), &m_params);
        // Everything of the sender's is there, with the flags cleared for the run.
        EXPECT_EQ(data->fArg[2], 3.0f);
        EXPECT_EQ(data->fResult, 7.5f);
        EXPECT_EQ(data->pObjects[3], thing);
        EXPECT_EQ(data->enumParams[1], m_messages->Get(2));
        EXPECT_EQ(data->nFlags, 0x100u);
        // Each write below hits a field that is checked on m_stack after the run. Since the flags
        // must be exactly 0x100 on entry, the 0x40 added here must not show up in the next run
        // either.
        data->fVar[0] = 9.0f;
        data->fArg[2] = 4.0f;
        data->pObjects[0] = thing;
        data->pLoopObject = thing;
        data->enumParams[0] = m_messages->Get(0);
        data->nFlags |= 0x40;
        return 1.0f;
    };
    // The statement after the one that changes everything: a break, a return, or a plain one.
    const std::function<gcAction*(cBase*)> lasts[] = {
        [&](cBase* owner) -> gcAction* { return new (&m_pool.pool) tBreak(owner); },
        [&](cBase* owner) -> gcAction* {
            auto* statement = new (&m_pool.pool) tReturn(owner);
            auto* value = new (&m_pool.pool) gcValNumber(statement);
            value->SetValue(6.0f);
            statement->m_value.Store(value);
            return statement;
        },
        [&](cBase* owner) -> gcAction* { return new (&m_pool.pool) tRecord(owner); },
    };
    for (int i = 0; i < 3; ++i) {
        const auto& last = lasts[i];
        auto* handler = Make<gcMessageHandler>();
        auto* event = static_cast<gcEvent*>(gcEvent::New(&m_pool.pool, handler));
        // The hook comes first, so the changes are already made when the break, return or plain
        // statement ends the run.
        event->GetStatements().Append(new (&m_pool.pool) tHook(event));
        event->GetStatements().Append(last(event));
        handler->pEvent.Store(event);
        float result = 0.0f;
        m_stack.nFlags = 0x100;
        EXPECT_TRUE(Process(*handler, &result));
        // Only the second variant returns a value, 6. After a break or a plain statement the
        // result is still the 7.5 copied from the sender.
        EXPECT_EQ(result, i == 1 ? 6.0f : 7.5f);
        EXPECT_EQ(m_stack.nFlags, 0x100u);
        EXPECT_EQ(m_stack.fResult, 7.5f);
        EXPECT_EQ(m_stack.fVar[0], 0.0f);
        EXPECT_EQ(m_stack.fArg[2], 3.0f);
        EXPECT_EQ(m_stack.pObjects[0], nullptr);
        EXPECT_EQ(m_stack.pLoopObject, nullptr);
        EXPECT_EQ(m_stack.enumParams[0], EntryRef());
        delete handler;
    }
    // Three runs with one hook each. Without this check the count below would also pass if no hook
    // had run.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), &m_stack), 0);
}

TEST_F(gcMessageHandlerTest, CopiesAreDeepAndVisitsReachWhatTheHandlerNames)
{
    gcFunction* function = MakeFunction({Record(4)});
    const std::vector<Body> body = {Record(1), Record(2)};
    gcMessageHandler* source = MakeHandler(1, &body);
    source->message = m_messages->Get(2);
    source->hFunction = cHandleT<gcFunction>(function);

    // A pool of its own makes it possible to tell from an object's address whether the copy
    // allocated it or still shares it with the source.
    tPool other("Copies");
    auto* copy = static_cast<gcMessageHandler*>(gcMessageHandler::New(&other.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    // The copy starts with an event, so AssignCopy has to replace one and not merely fill an empty
    // slot.
    copy->pEvent.Store(gcEvent::New(&other.pool, copy));
    copy->AssignCopy(source);
    EXPECT_EQ(copy->message, source->message);
    EXPECT_EQ(copy->nKind, 1);
    EXPECT_EQ(copy->hFunction, source->hFunction);
    const gcEvent* event = copy->pEvent;
    ASSERT_NE(event, nullptr);
    EXPECT_NE(event, static_cast<gcEvent*>(source->pEvent));
    EXPECT_EQ(event->GetOwner(), copy);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(event), &other.pool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(event->GetStatements().GetHead()), &other.pool);

    tVisits visits;
    source->VisitReferences(0, nullptr, tNoteVisit, &visits, 0);
    ASSERT_FALSE(visits.empty());
    EXPECT_EQ(visits.front(), std::make_pair(static_cast<cBase*>(nullptr), static_cast<cBase*>(source)));
    const auto at = [&](cBase* referrer, cBase* object) {
        // A pair that was not visited gives visits.size(). The chain of strict comparisons below
        // therefore proves both the order (enumeration, function, event) and that all three were
        // reached.
        return std::find(visits.begin(), visits.end(), std::make_pair(referrer, object)) - visits.begin();
    };
    const auto enumeration = at(source, m_messages);
    const auto called = at(source, function);
    const auto own = at(source, static_cast<gcEvent*>(source->pEvent));
    EXPECT_LT(enumeration, called);
    EXPECT_LT(called, own);
    EXPECT_LT(own, static_cast<std::ptrdiff_t>(visits.size()));
    EXPECT_LT(at(static_cast<gcEvent*>(source->pEvent), source->pEvent->GetStatements().GetHead()),
              static_cast<std::ptrdiff_t>(visits.size()));

    // Without them, neither the enumeration nor the function is visited.
    delete source;
    // The copy still holds a handle to this function. Destroying the function is enough to drop it
    // from the visit, because the handle no longer resolves.
    Destroy(function);
    visits.clear();
    copy->message = EntryRef();
    copy->VisitReferences(0, nullptr, tNoteVisit, &visits, 0);
    // The four are the copy, its event and that event's two statements.
    EXPECT_EQ(visits.size(), 4u);
    delete copy;
    // Nothing is left in the pool, so the event that AssignCopy replaced was released as well as
    // the copied one.
    EXPECT_EQ(other.Used(), 0u);
}
