/*
 * Checks the script statements that store an object or an enumeration entry in the data of the
 * running event frame. Each test builds statement records, reads them into statements and
 * evaluates them. Some go through Run, which works on the fixture's m_params and m_data, and
 * others through a local tRun that stands for the running frame. The result of Evaluate and the
 * slots afterwards show whether a value was stored, cleared or left alone.
 */
#include "game/script/statements/gcDoSetEventEnumParam.h"
#include "game/script/statements/gcDoSetEventObject.h"
#include "game/script/tests/ExpressionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace snowtools;
using EntryRef = gcEnumeration::EntryRef;
using Kind = gcDesiredEnumerationEntryHelper::gcKind;

// The primary kind that names object slot n (0 to 9).
int32_t SlotKind(int n)
{
    // Slot 0 has a kind of its own, and the others count up from kTempObject2. Slot 3 gives
    // kTempObject2 + 2.
    return n == 0 ? gcDesiredObjectHelper::kTempObject1 : gcDesiredObjectHelper::kTempObject2 + n - 1;
}

// Gives each test a list of four entries whose tags differ from slot to slot, so a sub-handle with
// the wrong tag would not be accepted.
class gcEventParamStatementTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        // The base has to be set up before MakeList is used.
        ExpressionTest::SetUp();
        m_list = MakeList(1, {0x10000, 0x20001, 0x30002, 0x40003});
    }

    // The fixed entry slot of m_list, moved on by offset when one is given.
    EntrySelectorData Entry(int slot, ScriptObject offset = {}) const
    {
        EntrySelectorData e;
        e.enumeration.typeId = 171;
        e.enumeration.high = 0x171;
        // Must be the number m_list was made with in SetUp, or the selector would name another
        // enumeration.
        e.enumeration.low = 1;
        // Taken from the list so that the tag is right: slot 1 gives 0x20001.
        e.sub = m_list->Get(slot).GetSubHandle().GetWord();
        e.offset = offset;
        return e;
    }

    gcEnumeration* m_list = nullptr;
};

TEST_F(gcEventParamStatementTest, AnObjectSlotSetIsReadBySelectorsOfTheNextStatements)
{
    // The old object in slot 5 makes the clearing visible, since a slot that starts out null would
    // prove nothing.
    tThing initiator(nullptr);
    tThing old(nullptr);
    m_params.pObject[0] = &initiator;
    m_data.pObjects[5] = &old;
    Run({SetEventObjectObject(3, xWrite::Pick(gcDesiredObjectHelper::kInitiator)),
         SetEventObjectObject(4, xWrite::Pick(SlotKind(3))), SetEventObjectObject(5, {})});
    EXPECT_EQ(m_data.pObjects[3], &initiator);
    EXPECT_EQ(m_data.pObjects[4], &initiator);
    EXPECT_EQ(m_data.pObjects[5], nullptr) << "an empty selector clears the slot";
    // Any class of object is stored.
    Run({SetEventObjectObject(0, xWrite::Pick(gcDesiredObjectHelper::kTempObject1)),
         SetEventObjectObject(9, xWrite::Pick(SlotKind(4)))});
    // The value came from slot 4, which the first Run filled, so the frame data carries over from
    // one Run to the next.
    EXPECT_EQ(m_data.pObjects[9], &initiator);
}

TEST_F(gcEventParamStatementTest, AnEntryParameterTakesTheKeyItsSelectorNames)
{
    // The offset is cut towards zero: 2.9 moves slot 0 to slot 2, and -0.9 leaves slot 1 where it
    // is, while rounding down would give slot 0. In the last case the record asks for parameter 1,
    // but a version 1 statement writes parameter 0.
    const struct
    {
        const char* what;
        ScriptObject record;
        int parameter;
        EntryRef expected;
    } cases[] = {
        {"fixed entry", SetEventEnumParamObject(Entry(1), 0), 0, m_list->Get(1)},
        {"moved on by 2.9", SetEventEnumParamObject(Entry(0, NumberObject(2.9f)), 1), 1, m_list->Get(2)},
        {"moved on by -0.9", SetEventEnumParamObject(Entry(1, NumberObject(-0.9f)), 1), 1, m_list->Get(1)},
        {"kind 0", SetEventEnumParamObject(EntrySelectorData{0}, 1), 1, EntryRef()},
        {"version 1 writes parameter 0", SetEventEnumParamObject(Entry(3), 1, 1), 0, m_list->Get(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both parameters start with a real entry, so storing the empty reference for kind 0 can
        // be told from storing nothing.
        m_data.enumParams[0] = m_list->Get(0);
        m_data.enumParams[1] = m_list->Get(0);
        auto* statement = Read<gcDoSetEventEnumParam>(c.record);
        ASSERT_NE(statement, nullptr);
        tRun run;
        run.data = m_data;
        EXPECT_EQ(statement->Evaluate(), 1.0f);
        EXPECT_EQ(run.data.enumParams[c.parameter], c.expected);
        EXPECT_EQ(run.data.enumParams[1 - c.parameter], m_list->Get(0)) << "the other parameter stays";
    }
    // The running frame's own parameter may be the selector's source.
    auto* swap = Read<gcDoSetEventEnumParam>(SetEventEnumParamObject(EntrySelectorData{2}, 1));
    tRun run;
    run.data.enumParams[0] = m_list->Get(2);
    swap->Evaluate();
    EXPECT_EQ(run.data.enumParams[1], m_list->Get(2));
}

TEST_F(gcEventParamStatementTest, AListStatementPicksItsSelectorByTheTruncatedIndex)
{
    tThing a(nullptr);
    tThing b(nullptr);
    tThing c(nullptr);
    tThing old(nullptr);
    const struct
    {
        float index;
        float result;
        cBase* stored;
    } cases[] = {{0.0f, 1.0f, &a}, {2.9f, 1.0f, &c}, {-0.5f, 1.0f, &a}, {3.0f, 0.0f, &old}, {-1.0f, 0.0f, &old}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.index);
        auto* statement = Read<gcDoSetEventObjectArray>(
            SetEventObjectArrayObject(6, {xWrite::Pick(1), xWrite::Pick(2), xWrite::Pick(3)}, NumberObject(k.index)));
        ASSERT_NE(statement, nullptr);
        EXPECT_EQ(statement->objects.GetSize(), 3);
        tRun run;
        run.params.pObject[0] = &a;
        run.params.pObject[1] = &b;
        run.params.pObject[2] = &c;
        run.data.pObjects[6] = &old;
        EXPECT_EQ(statement->Evaluate(), k.result);
        EXPECT_EQ(run.data.pObjects[6], k.stored);
    }
    // No index value counts as 0; an empty list entry stores null.
    auto* gaps = Read<gcDoSetEventObjectArray>(SetEventObjectArrayObject(1, {{}, xWrite::Pick(1)}, {}));
    tRun run;
    run.data.pObjects[1] = &old;
    // An empty selector that is picked counts as a success and overwrites the old object, unlike
    // an index outside the list.
    EXPECT_EQ(gaps->Evaluate(), 1.0f);
    EXPECT_EQ(run.data.pObjects[1], nullptr);
}

TEST_F(gcEventParamStatementTest, SlotsAndParametersOutsideTheFrameStoreNothing)
{
    tThing a(nullptr);
    // The slots run from 0 to 9, so 10 is the first one beyond them.
    for (int slot : {-1, 10, 0x7FFFFFFF}) {
        SCOPED_TRACE(slot);
        auto* single = Read<gcDoSetEventObject>(SetEventObjectObject(slot, xWrite::Pick(1)));
        auto* list = Read<gcDoSetEventObjectArray>(SetEventObjectArrayObject(slot, {xWrite::Pick(1)}, {}));
        tRun run;
        run.params.pObject[0] = &a;
        const gcEventStackData before = run.data;
        EXPECT_EQ(single->Evaluate(), 0.0f);
        EXPECT_EQ(list->Evaluate(), 0.0f);
        // All ten slots are compared, so a store that lands in some other slot is caught as well.
        EXPECT_EQ(std::vector<cBase*>(run.data.pObjects, run.data.pObjects + 10), std::vector<cBase*>(10, nullptr));
        EXPECT_EQ(run.data.pLoopObject, before.pLoopObject);
    }
    // The valid parameters are 0 and 1, so these are the nearest values on either side.
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        auto* statement = Read<gcDoSetEventEnumParam>(SetEventEnumParamObject(Entry(1), index));
        tRun run;
        EXPECT_EQ(statement->Evaluate(), 0.0f);
        EXPECT_EQ(run.data.enumParams[0], EntryRef());
        EXPECT_EQ(run.data.enumParams[1], EntryRef());
    }
}

TEST_F(gcEventParamStatementTest, WithoutARunningFrameNothingIsStored)
{
    // The entry statement reports 1 even with no frame to write to, whereas the two object
    // statements report 0.
    EXPECT_EQ(Read<gcDoSetEventEnumParam>(SetEventEnumParamObject(Entry(1), 0))->Evaluate(), 1.0f);
    EXPECT_EQ(Read<gcDoSetEventObject>(SetEventObjectObject(3, xWrite::Pick(1)))->Evaluate(), 0.0f);
    EXPECT_EQ(Read<gcDoSetEventObjectArray>(SetEventObjectArrayObject(3, {xWrite::Pick(1)}, {}))->Evaluate(), 0.0f);
    EXPECT_EQ(xPick::s_calls, 0);
}

// The called function sets slot 2 in slot data of its own, so the caller's slot 2 is still null
// after the call.
TEST_F(gcEventParamStatementTest, ASlotSetInAFunctionIsNotSeenByItsCaller)
{
    tThing a(nullptr);
    m_params.pObject[0] = &a;
    gcFunction* function = Function({SetEventObjectObject(2, xWrite::Pick(1))});
    Run({FunctionCallObject(FunctionRef(function))});
    EXPECT_EQ(m_data.pObjects[2], nullptr);
}

} // namespace
