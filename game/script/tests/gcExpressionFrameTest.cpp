/*
 * Tests what the script statements and selectors have in common: registration, reading and
 * refusing records, the disabled flag, owned sub-objects, copying, visiting, and the helpers of
 * gcExpressionFrame. FlowClasses supplies a table of statement classes, each with a writer for its
 * fields, and the tests on registration, refusal and the disabled flag go through all of it. The
 * other tests write a single record, read it into an object and then inspect or evaluate that
 * object. Network flags are static and shared, so the fixture clears them after each test.
 */
#include "core/objects/cManager.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/states/gcDoChangeState.h"
#include "game/script/states/gcDoStateFunction.h"
#include "game/script/statements/gcDoBreak.h"
#include "game/script/statements/gcDoFunction.h"
#include "game/script/statements/gcDoLog.h"
#include "game/script/statements/gcDoReturn.h"
#include "game/script/statements/gcDoSetEventEnumParam.h"
#include "game/script/statements/gcDoSetEventObject.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace snowtools;
using Base = snowtools::ScriptBase;
using EntryRef = gcEnumeration::EntryRef;

// The statements of the interpreter's flow with a record of fields each class reads whole.
struct FlowClass
{
    // What the class itself answers; the registration test compares it with what the id finds.
    const cType* type;
    int32_t id;
    uint32_t version;
    // Writes only the class's own fields. They must be complete and in reading order, since the
    // tests wrap them in records that are expected to read.
    ScriptObject fields;
};

std::vector<FlowClass> FlowClasses()
{
    // An argument array followed by an empty parameter slot, the tail shared by the four
    // statements that make a call.
    const ScriptObject call = [](ChunkFileWriter& w) {
        WriteObjectArray(w, {NumberObject(1.0f)});
        w.NoObject();
    };
    // Kept as a function because the reference has to be written anew into each record that holds
    // one.
    const ScriptObject machineRef = [](ChunkFileWriter& w) { WriteSubRef(w, SubRefData{}); };
    return {
        {gcDoBreak::Type(), kBreakTypeId, 1, {}},
        {gcDoReturn::Type(), kReturnTypeId, 1, [](ChunkFileWriter& w) { NumberObject(2.0f)(w); }},
        {gcDoFunction::Type(), kFunctionCallTypeId, 2,
         [call](ChunkFileWriter& w) {
             // The writers run after FlowClasses has returned, so the shared parts are captured by
             // copy; a reference to them would dangle.
             WriteRef(w, RefData{});
             call(w);
         }},
        {gcDoLog::Type(), kLogTypeId, 1,
         [](ChunkFileWriter& w) {
             // The length comes before the characters, which are written without a terminator.
             w.S32(2);
             w.Bytes("hi", 2);
             w.U32(9);
             // Object slots left empty still have to be written, or the reader would take the next
             // bytes for them.
             for (int i = 0; i < 3; ++i) {
                 w.NoObject();
             }
         }},
        {gcDoChangeState::Type(), kChangeStateTypeId, 4,
         [=](ChunkFileWriter& w) {
             machineRef(w);
             WriteDesiredValue(w, NumberObject(0.5f));
             call(w);
             w.Bool(true);
         }},
        {gcDoStateFunction::Type(), kStateFunctionCallTypeId, 2,
         [=](ChunkFileWriter& w) {
             machineRef(w);
             call(w);
         }},
        {gcDoStateParentHandler::Type(), kParentHandlerTypeId, 1, call},
        {gcDoSetEventEnumParam::Type(), kSetEventEnumParamTypeId, 2,
         [](ChunkFileWriter& w) {
             WriteEntrySelector(w, EntrySelectorData{});
             w.S32(1);
         }},
        {gcDoSetEventObject::Type(), kSetEventObjectTypeId, 4,
         [](ChunkFileWriter& w) {
             w.S32(3);
             xWrite::Pick(1)(w);
         }},
        {gcDoSetEventObjectArray::Type(), kSetEventObjectArrayTypeId, 1,
         [](ChunkFileWriter& w) {
             w.S32(3);
             // One filled and one empty entry, so an empty place inside an array is read too.
             WriteObjectArray(w, {xWrite::Pick(1), {}});
             WriteDesiredValue(w, NumberObject(1.0f));
         }},
    };
}

class gcExpressionFrameTest : public ExpressionTest
{
protected:
    void TearDown() override
    {
        // Static, and some tests end with the network still marked active; the next test expects
        // to start offline.
        gcNetGame::s_nFlags = 0;
        ExpressionTest::TearDown();
    }
};

TEST_F(gcExpressionFrameTest, EveryFlowStatementIsRegisteredThroughItsRow)
{
    // Fills the type table; the lookups by id below depend on it.
    gcGameTypes::RegisterAll();
    for (const FlowClass& c : FlowClasses()) {
        SCOPED_TRACE(c.id);
        const cType* type = cType::FromId(c.id);
        // Compared by address: a second record for the same id would fail here even with equal
        // contents.
        ASSERT_EQ(type, c.type) << "the class and the game's table give one record";
        EXPECT_EQ(type->GetParentType(), gcAction::Type());
        EXPECT_NE(type->GetNewFunc(), nullptr);
        EXPECT_EQ(type->GetFlags(), gcGameTypes::GetRow(static_cast<unsigned int>(c.id))->flags);
        // Goes through the registered creation function, as a reader that knows only the id would,
        // and the object must answer with the same type record.
        cBase* object = type->GetNewFunc()(&m_pool.pool, nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), type);
        delete object;
    }
}

TEST_F(gcExpressionFrameTest, ARecordRefusedAtAnyLevelIsSkippedWholeAndTheNextOneReads)
{
    for (const FlowClass& c : FlowClasses()) {
        // The checks sit in a shared helper, so the id in the trace is what tells which class
        // failed.
        SCOPED_TRACE(c.id);
        ExpectFrameRefusals(c.id, c.version, Base::kAction, c.fields);
    }
}

TEST_F(gcExpressionFrameTest, AnArrayCountTheBlockCannotHoldRefusesTheRecord)
{
    ScriptCallData damaged;
    damaged.arguments = {NumberObject(1.0f)};
    // Written in place of the true count of 1. A reader that believed it would try to make room
    // for more than a thousand million entries.
    damaged.argumentCount = 0x40000000;
    const ScriptObject list = SetEventObjectArrayObject(1, {}, {});
    // Written field by field, since this count has to appear with no entries behind it at all.
    const ScriptObject badList = ScriptRecord(kSetEventObjectArrayTypeId, 1, Base::kAction, [](ChunkFileWriter& w) {
        w.S32(1);
        w.U32(0x7FFFFFFF);
    });
    for (const ScriptObject& record :
         {FunctionCallObject(RefData{}, damaged), ChangeStateObject(SubRefData{}, {}, damaged),
          StateFunctionCallObject(SubRefData{}, damaged), ParentHandlerObject(damaged), badList}) {
        // A sound number follows each damaged record. It evaluates to 3 only if the reader skipped
        // to the exact end of the refused one.
        const std::vector<Result> results = ReadAll({record, NumberObject(3.0f)});
        EXPECT_FALSE(results[0].ok);
        ASSERT_NE(results[1].object, nullptr) << "the record after the damaged one was not read";
        EXPECT_EQ(static_cast<gcValue*>(results[1].object)->Evaluate(), 3.0f);
    }
    bool ok = false;
    // The counterpart to the damaged counts: a count of zero must not be mistaken for one.
    Read<gcDoSetEventObjectArray>(list, &ok);
    EXPECT_TRUE(ok) << "an empty list reads";
}

TEST_F(gcExpressionFrameTest, ADisabledStatementNeverRunsAndItsCopyKeepsTheFlagNotTheLink)
{
    for (const FlowClass& c : FlowClasses()) {
        SCOPED_TRACE(c.id);
        ExpectDisabledFlag(c.id, c.version, c.fields);
    }
    // Enabled by its byte: a record read over a statement clears what was set.
    auto* statement = Read<gcDoBreak>(BreakObject(true));
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(ReadOver(*statement, BreakObject(false)));
    EXPECT_FALSE(statement->IsDisabled());
}

TEST_F(gcExpressionFrameTest, AnExpressionBlockLongerThanItsFieldsIsPassedOverWhole)
{
    // The expression block holds nothing; bytes a later format adds must not be taken for the statement's own.
    const ScriptObject longer = [](ChunkFileWriter& w) {
        // Three levels are opened: the object, the statement's block and, inside that, the
        // expression's block. They are closed in reverse order, and the flag belongs to the middle
        // one.
        w.BeginObject(snowtools::kBreakTypeId, 1);
        w.BeginBlock(3);
        w.BeginBlock(1);
        // No byte of these words is zero, so whichever one was mistaken for the flag would read as
        // true and the statement would come out disabled.
        w.U32(0x01010101u);
        w.U32(0x01010101u);
        w.EndBlock();
        // The statement's real flag, which the reader reaches only by going to the end of the
        // inner block.
        w.Bool(false);
        w.EndBlock();
        w.EndBlock();
    };
    bool ok = false;
    auto* statement = Read<gcDoBreak>(longer, &ok);
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(statement->IsDisabled());
}

TEST_F(gcExpressionFrameTest, OwnedSlotsAreEmptiedByNoneAndReadOverBySameClass)
{
    auto* statement = Read<gcDoReturn>(ReturnObject(xWrite::Probe(1.0f)));
    ASSERT_NE(statement, nullptr);
    gcValue* first = statement->GetValue();
    ASSERT_NE(first, nullptr);
    // The slot sets itself up as a child of the statement that holds it, here when the value is
    // created by a read.
    EXPECT_EQ(first->GetOwner(), statement);
    // Counts the live test objects after the first read, as the base for the checks on what later
    // reads create or delete.
    const int live = tLive::s_count;
    // The same class is read over in place.
    EXPECT_TRUE(ReadOver(*statement, ReturnObject(xWrite::Probe(5.0f))));
    // Anyone holding the pointer keeps a valid object, because only the contents changed: the
    // value goes from 1 to 5.
    EXPECT_EQ(statement->GetValue(), first);
    EXPECT_EQ(static_cast<tProbe*>(first)->m_value, 5.0f);
    EXPECT_EQ(tLive::s_count, live);
    // Another class replaces it, "none" deletes it.
    EXPECT_TRUE(ReadOver(*statement, ReturnObject(NumberObject(2.0f))));
    // The old probe is gone. Its replacement is a gcValNumber, which does not add to this count.
    EXPECT_EQ(tLive::s_count, live - 1);
    ASSERT_NE(dcast<gcValNumber*>(statement->GetValue()), nullptr);
    EXPECT_EQ(statement->GetValue()->GetOwner(), statement);
    EXPECT_TRUE(ReadOver(*statement, ReturnObject({})));
    EXPECT_EQ(statement->GetValue(), nullptr);
    // A class that is no value leaves the slot empty, and the record still ends in step; the
    // statement itself was read.
    EXPECT_TRUE(ReadOver(*statement, ReturnObject(BreakObject())));
    EXPECT_EQ(statement->GetValue(), nullptr);
}

TEST_F(gcExpressionFrameTest, ACopyOwnsItsOwnSubObjectsAndOutlivesItsSource)
{
    // Uses the first and the last argument, so a copy that lost either end of the array would give
    // another result.
    gcFunction* function = Function({ReturnObject(BinaryObject(8, xWrite::Arg(0), xWrite::Arg(7)))});
    ScriptCallData call;
    for (int i = 0; i < 8; ++i) {
        // Arguments 0 to 7 hold 1 to 8.
        call.arguments.push_back(NumberObject(static_cast<float>(i + 1)));
    }
    call.params = EventParamsObject({xWrite::Pick(1)});
    auto* source = Read<gcDoFunction>(FunctionCallObject(RefData{}, call));
    ASSERT_NE(source, nullptr);
    // The record holds an empty reference, so the function is put in by hand after reading.
    source->GetFunction() = cHandleT<gcFunction>(function);
    tRun run;
    ExpectCopyOutlivesSource(source, [&](cBase* copy) {
        auto* statement = static_cast<gcDoFunction*>(copy);
        EXPECT_EQ(statement->GetCall().arguments.GetSize(), 8);
        // The last argument must belong to the copy, not to the source it came from.
        EXPECT_EQ(statement->GetCall().arguments[7]->GetOwner(), copy);
        // Argument 0 is 1 and argument 7 is 8, which makes 9.
        EXPECT_EQ(statement->Evaluate(), 9.0f);
    });

    auto* list = Read<gcDoSetEventObjectArray>(
        SetEventObjectArrayObject(2, {xWrite::Pick(1), xWrite::Pick(2)}, NumberObject(1.0f)));
    ASSERT_NE(list, nullptr);
    tThing second(nullptr);
    // The second event object; it is the one expected to arrive in the stack data.
    run.params.pObject[1] = &second;
    ExpectCopyOutlivesSource(list, [&](cBase* copy) {
        // Cleared before evaluating, so a pointer left by an earlier evaluation cannot satisfy the
        // check.
        run.data.pObjects[2] = nullptr;
        EXPECT_EQ(static_cast<gcDoSetEventObjectArray*>(copy)->Evaluate(), 1.0f);
        EXPECT_EQ(run.data.pObjects[2], &second);
    });
}

TEST_F(gcExpressionFrameTest, VisitsReportTheStatementThenWhatItHoldsInOrder)
{
    gcFunction* function = Function({});
    ScriptCallData call;
    // The middle argument is empty. It keeps its place in the array, but a visit must pass over
    // it, so only arguments 0 and 2 are expected.
    call.arguments = {NumberObject(1.0f), {}, xWrite::Probe(2.0f)};
    call.params = EventParamsObject({});
    auto* statement = Read<gcDoFunction>(FunctionCallObject(RefData{}, call));
    ASSERT_NE(statement, nullptr);
    statement->GetFunction() = cHandleT<gcFunction>(function);
    const tVisits visits = Visit(*statement);
    ASSERT_FALSE(visits.empty());
    // The object the visit starts from has no referrer.
    EXPECT_EQ(visits[0], (std::pair<cBase*, cBase*>{nullptr, statement}));
    // What the statement reports itself, in declaration order; the function goes on to its body.
    std::vector<cBase*> held;
    for (const auto& [referrer, object] : visits) {
        // Filters out what the held objects report in turn, leaving only the direct references of
        // the statement.
        if (referrer == statement) {
            held.push_back(object);
        }
    }
    const std::vector<cBase*> expected = {function, statement->GetCall().arguments[0],
                                          statement->GetCall().arguments[2],
                                          static_cast<gcDesiredEventParams*>(statement->GetCall().pParams)};
    EXPECT_EQ(held, expected);
    // Nothing but itself for a statement that holds nothing.
    auto* stop = Read<gcDoBreak>(BreakObject());
    EXPECT_EQ(Visit(*stop).size(), 1u);
}

TEST_F(gcExpressionFrameTest, EntryKeyAndIndexOfAnEntrySelector)
{
    gcEnumeration* list = MakeList(1, {0x10000, 0x20001, 0x30002});
    gcDesiredEnumerationEntry selector(nullptr);
    // Kind 0: no enumeration, no entry.
    selector.m_record.nKind = gcDesiredEnumerationEntryHelper::kNone;
    // Set although the kind is none, to show that the kind decides and a leftover entry is
    // ignored.
    selector.m_record.fixedEntry = list->Get(1);
    EXPECT_EQ(selector.GetKey(), EntryRef());
    EXPECT_EQ(selector.GetEntryIndex(), -1);
    // A fixed entry moved on by its offset, truncated toward zero.
    selector.m_record.nKind = gcDesiredEnumerationEntryHelper::kFixed;
    selector.m_record.fixedEntry = list->Get(0);
    EXPECT_EQ(selector.GetEntryIndex(), 0);
    auto* offset = new (&m_pool.pool) tProbe(nullptr);
    // Cut to 1, not rounded to 2, so the selection moves from entry 0 to entry 1.
    offset->m_value = 1.9f;
    selector.m_offset.Set(offset);
    EXPECT_EQ(selector.GetKey(), list->Get(1));
    EXPECT_EQ(selector.GetEntryIndex(), 1);
    // Past the end: entry 0 of the enumeration's answer, an empty sub-handle, index -1.
    offset->m_value = 7.0f;
    EXPECT_EQ(selector.GetKey().GetSubHandle().GetWord(), 0u);
    // Index 0 plus 7 lies outside the three entries; the selection neither wraps around nor stops
    // at the last one.
    EXPECT_EQ(selector.GetEntryIndex(), -1);
    // An enumeration that does not resolve gives the empty key when an offset is held.
    selector.m_record.fixedEntry = EntryRef(cHandleT<gcEnumeration>(cHandle(0x7FFF0001)), list->Get(0).GetSubHandle());
    EXPECT_EQ(selector.GetKey(), EntryRef());
    selector.m_offset.Set(nullptr);
}

TEST_F(gcExpressionFrameTest, EvaluationConventionsForEmptySlotsAndIntegerArguments)
{
    // An empty slot counts as 0, so callers can evaluate optional values without testing for null
    // first.
    EXPECT_EQ(gcExpressionFrame::Evaluate(nullptr), 0.0f);
    EXPECT_EQ(gcExpressionFrame::EvaluateInt(nullptr), 0);
    tProbe probe(nullptr);
    // Fractions are cut toward zero, so -2.9 gives -2. NaN becomes 0, and values beyond the range
    // of int stop at its limits; converting such floats directly is undefined in C++.
    const struct
    {
        float value;
        int expected;
    } cases[] = {{2.9f, 2},
                 {-0.5f, 0},
                 {-2.9f, -2},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1e20f, std::numeric_limits<int>::max()},
                 {-1e20f, std::numeric_limits<int>::lowest()}};
    for (const auto& c : cases) {
        probe.m_value = c.value;
        EXPECT_EQ(gcExpressionFrame::EvaluateInt(&probe), c.expected) << c.value;
    }
    // The count itself is already outside: for 10 entries the valid indexes are 0 to 9.
    EXPECT_TRUE(gcExpressionFrame::InRange(9, 10));
    EXPECT_FALSE(gcExpressionFrame::InRange(10, 10));
    EXPECT_FALSE(gcExpressionFrame::InRange(-1, 10));
}

TEST_F(gcExpressionFrameTest, NetworkRoleTest)
{
    const struct
    {
        // The flags of a peer, then those of the map, and the answers expected with the cinematic
        // exception off and on.
        unsigned int net;
        unsigned int mapFlags;
        bool withMap;
        bool plain;
        bool withCinematic;
    } cases[] = {
        {0, 0, false, true, true},
        {gcNetGame::kFlagActive | gcNetGame::kFlagServer, 0, false, true, true},
        {gcNetGame::kFlagActive | gcNetGame::kFlagClient, 0, false, false, false},
        {gcNetGame::kFlagActive, 0, false, false, false},
        {gcNetGame::kFlagActive, gcMap::kCinematicFullScreen | gcMap::kCinematicLoadStarted, true, false, true},
        {gcNetGame::kFlagActive | gcNetGame::kFlagClient, gcMap::kCinematicFullScreen | gcMap::kCinematicLoadStarted,
         true, false, true},
        {gcNetGame::kFlagActive, gcMap::kCinematicFullScreen, true, false, false},
        {gcNetGame::kFlagActive, gcMap::kCinematicLoadStarted, true, false, false},
    };
    // Declared before the map and destroyed after it, since the map is allocated from this pool.
    cDynamicMemPool mapPool("Map", 0x40000, 0);
    gcMap* map = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.net << " " << c.mapFlags);
        // Once created, the map stays for all later cases, so those that need its absence have to
        // come first in the table.
        if (c.withMap && map == nullptr) {
            map = new (&mapPool) gcMap(nullptr);
        }
        if (map != nullptr) {
            // The last two cases depend on this replacing the earlier flags: each sets one
            // cinematic flag alone and must fail, while both together pass when the exception is
            // allowed.
            map->SetStateFlags(c.mapFlags);
        }
        gcNetGame::s_nFlags = c.net;
        EXPECT_EQ(gcExpressionFrame::PassesNetworkRoleTest(false), c.plain);
        EXPECT_EQ(gcExpressionFrame::PassesNetworkRoleTest(true), c.withCinematic);
    }
    // Has to happen by hand before the pool goes out of scope.
    delete map;
}

TEST_F(gcExpressionFrameTest, WritersGetAnEntityOnlyWhereThisPeerControlsIt)
{
    auto* entity = new (&m_pool.pool) gcEntity(nullptr);
    ASSERT_TRUE(cManager::Add(entity));
    gcDesiredEntity selector(nullptr);
    tRun run;
    // The selector, left at its defaults, takes its entity from this slot of the running event.
    run.params.pObject[0] = entity;
    EXPECT_EQ(selector.GetLocallyControlled(true), entity) << "offline every entity is this peer's";
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_nServerClientId = 2;
    entity->SetNetClientId(1);
    // Finding an entity is not restricted; only the call meant for writers compares the entity's
    // client id, 1, with the id 2 set above.
    EXPECT_EQ(selector.Get(true), entity);
    EXPECT_EQ(selector.GetLocallyControlled(true), nullptr);
    entity->SetNetClientId(2);
    // Both ids are now 2, so the same entity is handed out although the peer is still a client.
    EXPECT_EQ(selector.GetLocallyControlled(true), entity);
    // The fixture's own clean-up covers s_nFlags but not this id, so it is put back here.
    gcNetGame::s_nServerClientId = 0;
    // Tests the case without an entity, and also takes the pointer out of the event before the
    // entity is deleted.
    run.params.pObject[0] = nullptr;
    EXPECT_EQ(selector.GetLocallyControlled(true), nullptr);
    delete entity;
}

} // namespace
