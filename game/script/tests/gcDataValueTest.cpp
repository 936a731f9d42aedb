/*
 * Exercises script values that read constants, variables, event slots, enumeration entries, random
 * numbers, timers and object or string comparisons. A value is either made in code or read from a
 * record written in memory, then evaluated or set and compared with worked numbers. Much of the
 * outcome hangs on state outside the value: the running event frame, the handling state machine,
 * the network flags, the random generator and the evaluation counters. Tests therefore set that
 * state before they evaluate, and the fixture or a scoped guard puts the flags and the generator
 * back. The random tests split in two, some drawing through the generator and some passing a
 * chosen draw straight to the static functions.
 */
#include "core/system/cRand.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/values/gcValEnumerationEntry.h"
#include "game/script/values/gcValEventVar.h"
#include "game/script/values/gcValObjectTests.h"
#include "game/script/values/gcValRandomNumber.h"
#include "game/script/values/gcValStateTimer.h"
#include "game/script/values/gcValStringCompare.h"
#include "game/script/values/gcValStringIndex.h"
#include "game/script/values/gcValVariable.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/DataValueWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::EntrySelectorData;
using snowtools::RefData;
using snowtools::ScriptBase;
using snowtools::ScriptObject;
namespace sw = snowtools;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Puts the game generator back, so that other tests draw what they always drew.
struct tSeed
{
    tSeed(unsigned int seed, unsigned int counter)
    {
        // The old state has to be read before the new one is set, otherwise the destructor would
        // restore the test's own seed.
        cGetRandomSeed(&m_seed, &m_counter);
        cSetRandomSeed(seed, counter);
    }
    ~tSeed() { cSetRandomSeed(m_seed, m_counter); }
    unsigned int m_seed = 0;
    unsigned int m_counter = 0;
};

// Gives the generator's position. Tests subtract two readings to learn how many draws lay between
// them, which works from any starting position and, being unsigned, across a wrap.
unsigned int Counter()
{
    unsigned int seed = 0;
    unsigned int counter = 0;
    cGetRandomSeed(&seed, &counter);
    return counter;
}

} // namespace

// Fixture that builds values and definitions straight from their classes' New functions and keeps
// them in one list for deletion. Probes stay out of that list, because callers attach them to the
// value that owns them.
class gcDataValueTest : public ExpressionTest
{
protected:
    void TearDown() override
    {
        // The flags are global, so a test that played client or host would otherwise change how
        // variables behave in the next one. Resetting here also covers a test that stopped early
        // at a failed assertion.
        gcNetGame::s_nFlags = 0;
        // Emptied while the base fixture is still set up, since deleting a definition may first
        // call cManager::Remove.
        m_made.clear();
        ExpressionTest::TearDown();
    }

    // A value made by code, deleted by the fixture.
    template <class T> T* Make()
    {
        cBase* object = T::New(&m_pool.pool, nullptr);
        m_made.emplace_back(object);
        return static_cast<T*>(object);
    }

    // A value made by code that counts its evaluations.
    tProbe* Probe(float value, cBase* owner)
    {
        auto* probe = static_cast<tProbe*>(tProbe::New(&m_pool.pool, owner));
        probe->m_value = value;
        return probe;
    }

    // A definition of class T with a handle (removed and deleted by the fixture).
    template <class T> T* Definition()
    {
        auto* definition = static_cast<T*>(T::New(&m_pool.pool, nullptr));
        // Registering is what makes a handle to the definition resolve. EXPECT is used because the
        // ASSERT macros of GoogleTest return without a value and so can't be used in a function
        // that returns one.
        EXPECT_TRUE(cManager::Add(definition));
        m_made.emplace_back(definition);
        return definition;
    }

    // A random number of mode over bounds a and b, made by code.
    gcValRandomNumber* Random(int mode, bool integer, float a, float b)
    {
        auto* value = Make<gcValRandomNumber>();
        value->m_nMode = mode;
        value->m_bInteger = integer;
        // The bounds are probes rather than plain numbers so that a test can count how often they
        // are evaluated. For mode 1 they are the two ends, for mode 2 the centre and the spread.
        value->m_first.Set(Probe(a, value));
        value->m_second.Set(Probe(b, value));
        return value;
    }

    // Objects made by code; deleted at the end of the test (managed ones leave the manager first).
    struct tOwned
    {
        explicit tOwned(cBase* object) : object(object) {}
        // The vector moves its elements when it grows. The source must be left null, or its
        // destructor would delete an object that the new element still holds.
        tOwned(tOwned&& other) noexcept : object(other.object) { other.object = nullptr; }
        ~tOwned()
        {
            // A handle that resolves back to the same object means it is still registered. A
            // definition that a test has already removed fails this check and is just deleted, so
            // it isn't removed twice.
            if (auto* managed = dcast<cObject*>(object); managed != nullptr && managed->GetHandle().Get() == managed) {
                cManager::Remove(managed);
            }
            delete object;
        }
        cBase* object;
    };
    std::vector<tOwned> m_made;
};

// Every class of these values, with fields that read, for the frame's checks.
struct tValueClass
{
    // Shown in the trace of a failure, to tell which row of the table broke.
    const char* name;
    int32_t typeId;
    uint32_t version;
    ScriptBase base;
    ScriptObject fields;
};

// Builds one row per value class: the record version it reads, the base it is written with and a
// writer for its own fields. The field order in each writer has to match what the class reads. A
// new value class needs a row here to get the block version checks.
std::vector<tValueClass> ValueClasses()
{
    const ScriptObject none = [](ChunkFileWriter& w) { w.NoObject(); };
    const EntrySelectorData entry;
    return {
        {"constant", sw::kValConstantTypeId, 1, ScriptBase::kValue, [](ChunkFileWriter& w) { sw::WriteRef(w, {}); }},
        {"variable", sw::kValVariableTypeId, 1, ScriptBase::kLValue, [](ChunkFileWriter& w) { sw::WriteRef(w, {}); }},
        {"external variable", sw::kValExternalVariableTypeId, 1, ScriptBase::kLValue,
         [](ChunkFileWriter& w) { sw::WriteRef(w, {}); }},
        {"event variable", sw::kValEventVarTypeId, 1, ScriptBase::kLValue,
         [](ChunkFileWriter& w) {
             w.S32(0);
             w.S32(3);
         }},
        {"enumeration entry", sw::kValEnumerationEntryTypeId, 1, ScriptBase::kValue,
         [=](ChunkFileWriter& w) { sw::WriteEntrySelector(w, entry); }},
        {"random number", sw::kValRandomNumberTypeId, 1, ScriptBase::kValue,
         [](ChunkFileWriter& w) {
             // Mode 2, the whole number flag, then the two bounds. The second bound is left empty,
             // so the record covers both a filled and an empty selector.
             w.S32(2);
             w.U8(1);
             sw::WriteDesiredValue(w, sw::NumberObject(1.0f));
             sw::WriteDesiredValue(w, {});
         }},
        {"state timer", sw::kValStateTimerTypeId, 1, ScriptBase::kLValue, {}},
        {"object is valid", sw::kValObjectIsValidTypeId, 1, ScriptBase::kValue, none},
        {"object has relation", sw::kValObjectHasRelationTypeId, 3, ScriptBase::kValue,
         [=](ChunkFileWriter& w) {
             w.NoObject();
             sw::WriteEntrySelector(w, entry);
             w.U8(1);
         }},
        {"object has category", sw::kValObjectHasCategoryTypeId, 3, ScriptBase::kValue,
         [=](ChunkFileWriter& w) {
             w.NoObject();
             sw::WriteEntrySelector(w, entry);
         }},
        {"object compare", sw::kValObjectCompareTypeId, 3, ScriptBase::kValue,
         [](ChunkFileWriter& w) {
             w.NoObject();
             w.NoObject();
         }},
        {"string compare", sw::kValStringCompareTypeId, 2, ScriptBase::kValue,
         [](ChunkFileWriter& w) {
             w.NoObject();
             w.NoObject();
             w.U8(0);
             w.U8(0);
         }},
        {"string index", sw::kValStringIndexTypeId, 1, ScriptBase::kValue,
         [](ChunkFileWriter& w) {
             sw::WriteRef(w, {});
             w.U32(7);
         }},
    };
}

TEST_F(gcDataValueTest, EveryClassRefusesOtherBlockVersionsWhole)
{
    for (const tValueClass& c : ValueClasses()) {
        SCOPED_TRACE(c.name);
        ExpectFrameRefusals(c.typeId, c.version, c.base, c.fields);
        const cType* type = cType::FromId(c.typeId);
        ASSERT_NE(type, nullptr);
        // The parent type must agree with the base used for the record: 109 for values that can be
        // set, 108 for the others.
        EXPECT_EQ(type->GetParentType()->GetTypeId(), c.base == ScriptBase::kLValue ? 109u : 108u);
    }
}

TEST_F(gcDataValueTest, OlderObjectTestRecordsAreSkippedAndDefaultsKept)
{
    // An object selector is written although the version is refused, so a reader that took the
    // fields anyway would show up as an extra visited object below.
    const ScriptObject fields = [](ChunkFileWriter& w) { xWrite::Pick(1)(w); };
    for (int32_t typeId :
         {sw::kValObjectHasRelationTypeId, sw::kValObjectHasCategoryTypeId, sw::kValObjectCompareTypeId}) {
        for (uint32_t version : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << typeId << " version " << version);
            // Two records are read in one go. The second succeeds only if the reader steps over
            // the whole refused block and lands on the next record's start.
            const std::vector<Result> results =
                ReadAll({sw::ScriptRecord(typeId, version, ScriptBase::kValue, fields), sw::NumberObject(2.0f)});
            auto* value = dcast<gcValue*>(results[0].object);
            ASSERT_NE(value, nullptr);
            EXPECT_FALSE(results[0].ok);
            EXPECT_TRUE(results[1].ok) << "the record after it reads";
            // The value and its embedded entry selector, but no object selector.
            EXPECT_EQ(Visit(*value).size(), typeId == sw::kValObjectCompareTypeId ? 1u : 2u);
            // Both selectors empty: the compare finds them equal.
            EXPECT_EQ(value->Evaluate(), typeId == sw::kValObjectCompareTypeId ? 1.0f : 0.0f);
        }
    }
    // A string compare takes versions 1 and 2 only.
    const std::vector<Result> results = ReadAll({sw::ValStringCompareObject({}, {}, false, false, 3)});
    auto* compare = dcast<gcValStringCompare*>(results[0].object);
    ASSERT_NE(compare, nullptr);
    EXPECT_FALSE(results[0].ok);
    // The refused record carried false for both flags, so finding true shows that nothing of it
    // was applied.
    EXPECT_TRUE(compare->m_bIgnoreCase);
    EXPECT_TRUE(compare->m_bEquality);
}

TEST_F(gcDataValueTest, NewValuesHoldTheirDefaults)
{
    auto* event = Make<gcValEventVar>();
    EXPECT_EQ(event->m_nKind, gcValEventVar::kLocal);
    EXPECT_EQ(event->m_nIndex, 0);
    auto* random = Make<gcValRandomNumber>();
    EXPECT_EQ(random->m_nMode, gcValRandomNumber::kRange);
    EXPECT_FALSE(random->m_bInteger);
    auto* relation = Make<gcValObjectHasRelation>();
    EXPECT_FALSE(relation->m_bExact);
    EXPECT_EQ(relation->m_relationship.m_record.nKind, gcDesiredEnumerationEntryHelper::kFixed);
    auto* entry = Make<gcValEnumerationEntry>();
    EXPECT_EQ(entry->m_entry.m_record.nKind, gcDesiredEnumerationEntryHelper::kFixed);
    EXPECT_EQ(entry->m_entry.m_offset.Get(), nullptr);
    // A fixed selector with no entry to point at gives -1.0, which can't be mistaken for slot 0.
    EXPECT_EQ(entry->Evaluate(), -1.0f);
    auto* compare = Make<gcValStringCompare>();
    EXPECT_TRUE(compare->m_bIgnoreCase);
    EXPECT_TRUE(compare->m_bEquality);

    // A fresh event variable names local slot 0.
    tRun run;
    // The value was made before this frame existed, so reading 4.5 shows that the slot is looked
    // up at evaluation time.
    run.data.fVar[0] = 4.5f;
    EXPECT_EQ(event->Evaluate(), 4.5f);
}

TEST_F(gcDataValueTest, DefinitionsAreReadWhileTheyResolve)
{
    auto* constant = Definition<gcConstant>();
    auto* value = Make<gcValConstant>();
    value->m_hConstant = cHandleT<gcConstant>(constant);
    // Not read yet: its number is still 0.0.
    EXPECT_EQ(value->Evaluate(), 0.0f);
    // Reads into the registered object itself, so the handle taken above stays good and the next
    // evaluation sees the new number.
    ASSERT_TRUE(ReadInto(*constant, [](ChunkFileWriter& w) { dWrite::FloatDefinition(w, "Gravity", 9.5f); }));
    EXPECT_EQ(value->Evaluate(), 9.5f);
    // This takes the constant out of the manager but doesn't delete it; the object stays in m_made
    // until the fixture is torn down. The handle stops resolving at once, and the value falls back
    // to 0.0.
    cManager::Remove(constant);
    EXPECT_EQ(value->Evaluate(), 0.0f) << "a constant that left reads as missing";

    // A record without a reference empties the handle it had.
    auto* variable = Definition<gcVariable>();
    auto* read = Read<gcValVariable>(sw::ValVariableObject({}));
    ASSERT_NE(read, nullptr);
    // The handle is filled first. Without this, finding it null after the second read would prove
    // nothing.
    read->m_hVariable = cHandleT<gcVariable>(variable);
    EXPECT_TRUE(ReadOver(*read, sw::ValVariableObject({})));
    EXPECT_TRUE(read->m_hVariable.IsNull());
}

TEST_F(gcDataValueTest, OnlyExternalVariablesAreSetOnAClient)
{
    auto* variable = Definition<gcVariable>();
    auto* external = Definition<gcExternalVariable>();
    auto* a = Make<gcValVariable>();
    a->m_hVariable = cHandleT<gcVariable>(variable);
    auto* b = Make<gcValExternalVariable>();
    b->m_hVariable = cHandleT<gcExternalVariable>(external);

    a->Set(1.5f);
    b->Set(2.5f);
    EXPECT_EQ(a->Evaluate(), 1.5f);
    EXPECT_EQ(b->Evaluate(), 2.5f);

    // Both variables still hold the numbers set offline, 1.5 and 2.5, so a write that gets through
    // on the client is visible as a change.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    a->Set(7.0f);
    b->Set(8.0f);
    EXPECT_EQ(variable->fValue, 1.5f) << "a client takes variables from the host";
    EXPECT_EQ(external->fValue, 8.0f);

    // The host sets both.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    a->Set(3.0f);
    EXPECT_EQ(variable->fValue, 3.0f);

    // Missing variables read 0.0 and ignore Set.
    auto* missing = Make<gcValVariable>();
    missing->Set(1.0f);
    EXPECT_EQ(missing->Evaluate(), 0.0f);
    auto* missingExternal = Make<gcValExternalVariable>();
    missingExternal->Set(1.0f);
    EXPECT_EQ(missingExternal->Evaluate(), 0.0f);
}

TEST_F(gcDataValueTest, EventVariableIndexesAreClampedWhenRead)
{
    struct Case
    {
        int32_t kind;
        int32_t index;
        int expected;
    };
    // Kinds 0 and 1 have slots 0 to 7, so 12 becomes 7 and -3 becomes 0, while 5 is kept. The
    // other kinds keep their index as written, even 12 or -4, because it isn't used to pick a
    // slot.
    const Case kCases[] = {{1, 12, 7}, {0, -3, 0}, {0, 5, 5}, {2, 12, 12}, {9, -4, -4}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.kind << ", " << c.index);
        auto* value = Read<gcValEventVar>(sw::ValEventVarObject(c.kind, c.index));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->m_nKind, c.kind);
        EXPECT_EQ(value->m_nIndex, c.expected);
    }
    // A record of kind 0 over a kind-2 value with a large index brings the index inside the slots.
    auto* value = Read<gcValEventVar>(sw::ValEventVarObject(2, 12));
    ASSERT_NE(value, nullptr);
    // The clamp has to go by the kind in the new record. Judged by the old kind 2, the index 40
    // would be kept and would later point past the last slot.
    EXPECT_TRUE(ReadOver(*value, sw::ValEventVarObject(0, 40)));
    EXPECT_EQ(value->m_nIndex, 7);
}

TEST_F(gcDataValueTest, EventVariablesReadAndSetTheRunningFrame)
{
    auto* argument = Make<gcValEventVar>();
    argument->m_nKind = gcValEventVar::kArgument;
    argument->m_nIndex = 3;
    auto* local = Make<gcValEventVar>();
    local->m_nIndex = 7;
    auto* handled = Make<gcValEventVar>();
    handled->m_nKind = gcValEventVar::kHandled;
    handled->m_nIndex = 12;
    auto* other = Make<gcValEventVar>();
    // A kind that is none of the three known ones: it must read 0.0 and write nowhere.
    other->m_nKind = 3;

    {
        // The frame is the running one for as long as this object lives. The enclosing block ends
        // its life before the checks outside a run.
        tRun run;
        run.data.fArg[3] = 2.0f;
        EXPECT_EQ(argument->Evaluate(), 2.0f);
        argument->Set(-1.25f);
        EXPECT_EQ(run.data.fArg[3], -1.25f);
        local->Set(6.0f);
        EXPECT_EQ(run.data.fVar[7], 6.0f);
        EXPECT_EQ(local->Evaluate(), 6.0f);

        struct Case
        {
            float set;
            bool flag;
        };
        // The flag is set by whatever doesn't compare equal to zero. NaN is unequal to everything
        // and so counts as true, while -0.0 equals 0.0 and counts as false.
        for (const Case& c : {Case{0.5f, true}, Case{0.0f, false}, Case{kNaN, true}, Case{-0.0f, false}}) {
            handled->Set(c.set);
            EXPECT_EQ(run.params.bHandled, c.flag) << c.set;
            EXPECT_EQ(handled->Evaluate(), c.flag ? 1.0f : 0.0f);
        }

        other->Set(5.0f);
        EXPECT_EQ(other->Evaluate(), 0.0f);
        for (float f : run.data.fArg) {
            EXPECT_NE(f, 5.0f);
        }

        // A frame without parameters has no flag to read or set.
        run.item.pParams = nullptr;
        // The last case above left the flag false, so a write that still reached the parameters
        // would show up as true.
        handled->Set(1.0f);
        EXPECT_EQ(handled->Evaluate(), 0.0f);
        EXPECT_FALSE(run.params.bHandled);
    }

    // Outside a run everything reads 0.0 and nothing is set.
    for (gcValEventVar* value : {argument, local, handled, other}) {
        value->Set(3.0f);
        EXPECT_EQ(value->Evaluate(), 0.0f);
    }
}

TEST_F(gcDataValueTest, AnEnumerationEntryGivesTheSlotItsIndexMovesTo)
{
    gcEnumeration* levels = MakeIndexed(1, 4);
    auto* value = Make<gcValEnumerationEntry>();
    value->m_entry.m_record.fixedEntry = levels->Get(1);
    EXPECT_EQ(value->Evaluate(), 1.0f);

    struct Case
    {
        float index;
        float expected;
    };
    // The index is cut toward zero and added to the fixed entry's slot, 1. So 2.9 gives 1 + 2 = 3,
    // and -0.9 cuts to 0 and stays at 1. With slots 0 to 3, an index of 3.0 reaches 4 and -2.0
    // reaches -1; both fall outside and give -1.0.
    const Case kCases[] = {{2.9f, 3.0f}, {-0.9f, 1.0f}, {-1.0f, 0.0f}, {3.0f, -1.0f}, {-2.0f, -1.0f}};
    for (const Case& c : kCases) {
        value->m_entry.m_offset.Set(Probe(c.index, &value->m_entry));
        EXPECT_EQ(value->Evaluate(), c.expected) << c.index;
    }

    // Kind 0 names nothing and leaves its index unevaluated.
    tProbe::s_evaluations = 0;
    value->m_entry.m_record.nKind = gcDesiredEnumerationEntryHelper::kNone;
    EXPECT_EQ(value->Evaluate(), -1.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);

    // The same from a record naming the enumeration through the factory.
    EntrySelectorData entry;
    entry.enumeration.typeId = static_cast<int16_t>(dWrite::kEnumerationId);
    entry.enumeration.high = Guid(1).m_high;
    entry.enumeration.low = Guid(1).m_low;
    // The record starts from slot 0, and its offset of 2.5 is cut to 2, hence the expected slot 2.
    entry.sub = levels->Get(0).GetSubHandle().GetWord();
    entry.offset = sw::NumberObject(2.5f);
    auto* read = Read<gcValEnumerationEntry>(sw::ValEnumerationEntryObject(entry));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Evaluate(), 2.0f);
}

TEST_F(gcDataValueTest, RandomWholeNumbersCoverTheirRangeAndNothingElse)
{
    tSeed seed(0x5EED, 0);
    struct Case
    {
        int mode;
        float a;
        float b;
        std::set<float> expected;
    };
    // Whole ranges include both ends, and the bounds are cut toward zero first: 1.9 to 3.9 becomes
    // 1 to 3, and -2.5 to 0.5 becomes -2 to 0. A reversed range, 5 to 2, always gives its second
    // bound. Mode 2 runs from centre minus spread to centre plus spread, so 10 and 2 give 8 to 12.
    const Case kCases[] = {
        {1, 2.0f, 5.0f, {2, 3, 4, 5}}, {1, 5.0f, 2.0f, {2}},          {1, 4.0f, 4.0f, {4}},
        {1, 1.9f, 3.9f, {1, 2, 3}},    {1, -2.5f, 0.5f, {-2, -1, 0}}, {2, 10.0f, 2.0f, {8, 9, 10, 11, 12}},
        {2, 10.7f, 0.0f, {10}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.mode << ": " << c.a << ", " << c.b);
        gcValRandomNumber* value = Random(c.mode, true, c.a, c.b);
        std::set<float> seen;
        for (int i = 0; i < 2000; ++i) {
            seen.insert(value->Evaluate());
        }
        // Comparing whole sets catches a number outside the range as well as one that never came
        // up. The largest set has five members, so 2000 draws leave practically no chance of
        // missing one, and the fixed seed makes the outcome repeatable.
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(gcDataValueTest, RandomSpreadWholeNumbersAreEven)
{
    tSeed seed(12345, 0);
    gcValRandomNumber* value = Random(2, true, 10.0f, 2.0f);
    constexpr int kDraws = 10000;
    std::map<float, int> counts;
    for (int i = 0; i < kDraws; ++i) {
        ++counts[value->Evaluate()];
    }
    // Must hold before the sum below, since a number that was never drawn has no entry in the map
    // and would add nothing to chi.
    ASSERT_EQ(counts.size(), 5u);
    double chi = 0.0;
    const double expected = kDraws / 5.0;
    for (const auto& [number, count] : counts) {
        // With 10000 draws over five numbers each is expected 2000 times. A count of 2100, for
        // instance, adds 100 * 100 / 2000 = 5.
        chi += (count - expected) * (count - expected) / expected;
    }
    // Four degrees of freedom: 18.47 is exceeded by chance once in a thousand.
    EXPECT_LT(chi, 18.47);
}

TEST_F(gcDataValueTest, RandomFloatsStayWithinTheirEnds)
{
    tSeed seed(99, 0);
    gcValRandomNumber* range = Random(1, false, 2.0f, 5.0f);
    gcValRandomNumber* spread = Random(2, false, 10.0f, 2.0f);
    float low = 100.0f;
    float high = -100.0f;
    for (int i = 0; i < 4000; ++i) {
        const float r = range->Evaluate();
        EXPECT_TRUE(r >= 2.0f && r < 5.0f) << r;
        const float s = spread->Evaluate();
        // The open end is the lower one here, the reverse of a plain range: a draw of zero gives
        // centre plus spread, 12.0, and larger draws move down toward 8.0.
        EXPECT_TRUE(s > 8.0f && s <= 12.0f) << s;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    // The outer 0.1 at each end is a fortieth of the width of 4, so about 100 of the 4000 draws
    // should fall there. This catches a spread that is applied too narrowly.
    EXPECT_LT(low, 8.1f);
    EXPECT_GT(high, 11.9f);
}

TEST_F(gcDataValueTest, ADrawOfZeroGivesTheStartOfEachForm)
{
    struct Case
    {
        int mode;
        bool integer;
        float a;
        float b;
        unsigned int r;
        float expected;
    };
    // Draw takes the raw 32-bit draw as an argument, so exact ends can be checked without the
    // generator. A draw of zero gives the first bound for a range, centre plus spread for a float
    // spread (10 + 2 = 12) and centre minus spread for a whole one (10 - 2 = 8). An unknown mode
    // such as 3 gives 0.0.
    const Case kCases[] = {
        {1, false, 2.0f, 5.0f, 0, 2.0f},
        {2, false, 10.0f, 2.0f, 0, 12.0f},
        {1, true, 2.0f, 5.0f, 0, 2.0f},
        {2, true, 10.0f, 2.0f, 0, 8.0f},
        // The last draw: just under the upper end, or the lowest value above centre minus spread.
        {1, true, 2.0f, 5.0f, 0xFFFFFFFFu, 5.0f},
        {2, true, 10.0f, 2.0f, 0xFFFFFFFFu, 12.0f},
        {1, false, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f - 3.0f / 16777216.0f},
        {3, false, 2.0f, 5.0f, 0, 0.0f},
        // Bounds at the 32-bit limits wrap instead of overflowing; NaN truncates to the lowest integer.
        {1, true, -2147483648.0f, 2147483648.0f, 0x80000000u, -2147483648.0f},
        {1, true, kNaN, kNaN, 0x80000000u, -2147483648.0f},
        {2, true, 2147483648.0f, 2147483648.0f, 0xFFFFFFFFu, -2.0f},
        {2, true, -2147483648.0f, 1.0f, 0, static_cast<float>(-2147483647)},
    };
    for (const Case& c : kCases) {
        // The comparison is exact. In the last case the expected integer -2147483647 has no float
        // of its own and rounds to -2147483648.0.
        EXPECT_EQ(gcValRandomNumber::Draw(c.mode, c.integer, c.a, c.b, c.r), c.expected)
            << c.mode << (c.integer ? " whole " : " float ") << c.a << ", " << c.b << " r " << c.r;
    }
}

TEST_F(gcDataValueTest, EveryDrawScalesBelowOne)
{
    // Every draw under a plain build; a stride under the sanitizers, which make the loop slow.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    constexpr std::uint64_t kStride = 4099;
#else
    constexpr std::uint64_t kStride = 1;
#endif
#else
    constexpr std::uint64_t kStride = 1;
#endif
    // Floats just below 1.0 are 1/16777216 apart, so this is exactly three steps under 1.0 and can
    // be compared without a tolerance.
    const float top = 1.0f - 3.0f / 16777216.0f;
    float highest = 0.0f;
    // The counter has 64 bits because a 32-bit one would wrap to zero after the last draw and the
    // loop would never end. Only the maximum is kept, which leaves one check instead of billions.
    for (std::uint64_t r = 0; r <= 0xFFFFFFFFu; r += kStride) {
        const float u = gcValRandomNumber::Unit(static_cast<unsigned int>(r));
        highest = std::max(highest, u);
    }
    EXPECT_LE(highest, top);
    // Checked on its own, since a stride of 4099 doesn't land on the last draw.
    EXPECT_EQ(gcValRandomNumber::Unit(0xFFFFFFFFu), top);
    // Floats just below 2^32 are 256 apart. 0xFFFFFF80 is 2^32 - 128, exactly halfway, and rounds
    // up to 2^32; the result must still stay below 1.0.
    EXPECT_EQ(gcValRandomNumber::Unit(0xFFFFFF80u), top) << "draws that round up to 2^32";
    EXPECT_EQ(gcValRandomNumber::Unit(0), 0.0f);
}

TEST_F(gcDataValueTest, OnlyModesOneAndTwoDrawAndBothBoundsComeFirst)
{
    tSeed seed(7, 100);
    for (int mode : {0, 1, 2, 3, -1}) {
        SCOPED_TRACE(mode);
        gcValRandomNumber* value = Random(mode, mode == 2, 3.0f, 1.0f);
        // The probe counter is shared by every probe, so it is cleared for each mode.
        tProbe::s_evaluations = 0;
        const unsigned int before = Counter();
        value->Evaluate();
        EXPECT_EQ(tProbe::s_evaluations, 2) << "both bounds, in every mode";
        // Modes 1 and 2 must use exactly one draw and the others none, since an extra draw would
        // shift every later number in the game's sequence.
        EXPECT_EQ(Counter() - before, mode == 1 || mode == 2 ? 1u : 0u);

        // Empty bounds draw too, and give 0.0.
        auto* empty = Make<gcValRandomNumber>();
        empty->m_nMode = mode;
        const unsigned int start = Counter();
        EXPECT_EQ(empty->Evaluate(), 0.0f);
        EXPECT_EQ(Counter() - start, mode == 1 || mode == 2 ? 1u : 0u);
    }

    // The same seed replays the same numbers.
    const ScriptObject record = sw::ValRandomNumberObject(1, false, sw::NumberObject(0.0f), sw::NumberObject(100.0f));
    auto* value = Read<gcValRandomNumber>(record);
    ASSERT_NE(value, nullptr);
    // Setting the seed directly is fine here: the guard at the top of the test still restores the
    // state from before it.
    cSetRandomSeed(42, 0);
    const float first = value->Evaluate();
    const float second = value->Evaluate();
    cSetRandomSeed(42, 0);
    EXPECT_EQ(value->Evaluate(), first);
    EXPECT_EQ(value->Evaluate(), second);
}

TEST_F(gcDataValueTest, TheStateTimerArmsTheHandlingState)
{
    MakeMachines();
    auto* timer = Make<gcValStateTimer>();
    Handle(A, {xWrite::Hook()});

    struct Case
    {
        float seconds;
        int ticks;
    };
    // There are 600 ticks to a second, so 2.5 gives 1500 and -1.0 gives -600. A time that comes to
    // zero ticks is raised to 1: -0.0001 is -0.06 ticks, which is cut to 0 and becomes 1. Times
    // too large for 32 bits stop at the integer limits, and NaN gives the lowest integer.
    const Case kCases[] = {
        {2.5f, 1500},
        {0.0f, 1},
        {0.001f, 1},
        {-1.0f, -600},
        {-0.0001f, 1},
        {1e10f, 2147483647},
        {-1e10f, -2147483647 - 1},
        {kNaN, -2147483647 - 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seconds);
        // Each case starts from a timer that is off, so the tick count found afterwards comes from
        // this case's Set.
        m_info.timer = -1;
        float read = 0.0f;
        // The timer acts on the state that is handling an event, so both calls have to run inside
        // the delivery. The hook holds references to locals of this loop pass and must be replaced
        // before the next delivery, as each pass does.
        m_hook = [&] {
            timer->Set(c.seconds);
            read = timer->Evaluate();
        };
        Deliver();
        EXPECT_EQ(static_cast<int>(m_info.timer), c.ticks);
        EXPECT_EQ(read, static_cast<float>(c.ticks) * cTimeValue::SECONDS_PER_TICK);
    }
    EXPECT_NEAR(static_cast<float>(1500) * cTimeValue::SECONDS_PER_TICK, 2.5f, 1e-6f);

    // A timer that is off reads as minus one tick.
    m_info.timer = -1;
    float off = 0.0f;
    m_hook = [&] { off = timer->Evaluate(); };
    Deliver();
    EXPECT_NEAR(off, -1.0f / 600.0f, 1e-9f);

    // Outside a delivery: 0.0, and nothing is set.
    m_info.timer = 300;
    EXPECT_EQ(timer->Evaluate(), 0.0f);
    // 9.0 seconds would be 5400 ticks, so an unchanged 300 shows that the call had no effect.
    timer->Set(9.0f);
    EXPECT_EQ(static_cast<int>(m_info.timer), 300);
}

TEST_F(gcDataValueTest, CopiesOwnTheirParts)
{
    auto* random =
        Read<gcValRandomNumber>(sw::ValRandomNumberObject(2, true, sw::NumberObject(10.0f), sw::NumberObject(0.0f)));
    ASSERT_NE(random, nullptr);
    // The value itself and its two bound objects.
    EXPECT_EQ(Visit(*random).size(), 3u);
    ExpectCopyOutlivesSource(random, [](cBase* copy) {
        auto* value = static_cast<gcValRandomNumber*>(copy);
        EXPECT_EQ(value->m_nMode, 2);
        EXPECT_TRUE(value->m_bInteger);
        // With a spread of 0 there is one possible result, so the check holds whatever the
        // generator draws.
        EXPECT_EQ(value->Evaluate(), 10.0f);
        // A copied bound must name the copy as its owner; still naming the source would leave it
        // pointing at an object that may be gone.
        EXPECT_EQ(value->m_first.Get()->GetOwner(), value);
    });

    auto* compare = Read<gcValObjectCompare>(sw::ValObjectCompareObject(xWrite::Pick(1), xWrite::Pick(2)));
    ASSERT_NE(compare, nullptr);
    ExpectCopyOutlivesSource(compare, [](cBase* copy) {
        auto* value = static_cast<gcValObjectCompare*>(copy);
        ASSERT_NE(value->m_pFirst, nullptr);
        ASSERT_NE(value->m_pSecond, nullptr);
        EXPECT_EQ(static_cast<xPick*>(static_cast<gcDesiredObject*>(value->m_pSecond))->m_primary, 2);
        EXPECT_EQ(Visit(*value).size(), 3u);
    });

    auto* event = Read<gcValEventVar>(sw::ValEventVarObject(0, 4));
    ASSERT_NE(event, nullptr);
    auto* eventCopy = CopyOf(*event);
    EXPECT_EQ(eventCopy->m_nKind, 0);
    EXPECT_EQ(eventCopy->m_nIndex, 4);

    // A source of another class copies nothing.
    auto* timer = Make<gcValStateTimer>();
    // The class of the source has to be checked before its fields are copied, because a timer has
    // no kind or index to take.
    event->AssignCopy(timer);
    EXPECT_EQ(event->m_nIndex, 4);
}

TEST_F(gcDataValueTest, EvaluationsAreCountedPerClass)
{
    auto* timer = Make<gcValStateTimer>();
    auto* random = Make<gcValRandomNumber>();
    // Mode 0 evaluates without drawing, so this test leaves the generator as it was and needs no
    // seed guard.
    random->m_nMode = 0;
    // The counters are static and earlier tests have already raised them, so differences are
    // compared instead of totals.
    const int timers = gcValStateTimer::s_nEvaluations;
    const int randoms = gcValRandomNumber::s_nEvaluations;
    timer->Evaluate();
    timer->Evaluate();
    random->Evaluate();
    EXPECT_EQ(gcValStateTimer::s_nEvaluations - timers, 2);
    EXPECT_EQ(gcValRandomNumber::s_nEvaluations - randoms, 1);
}
