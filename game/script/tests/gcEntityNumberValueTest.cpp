/*
 * Checks the script values that read an entity's variables, constants and counters, and those that
 * ask whether an entity has a given set. Each test writes a record, reads it back as a value
 * object, then evaluates or sets it against the entity in the first slot of m_params. Swapping
 * that slot points the same value at another entity, or at none. Variables belong to the entity
 * and can be set where this machine controls it, constants cannot, and counters run in ticks. A
 * look-up that fails gives 0, and setting through it changes nothing.
 */
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/tests/EntityValueTest.h"
#include "game/script/values/gcValEntityHasVariables.h"
#include "game/script/values/gcValEntityVariable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using namespace snowtools;

class gcEntityNumberValueTest : public EntityValueTest
{
protected:
    // Reads a record into a value of the wanted class. A refused record is reported without ending
    // the test, so callers that go on to use the pointer for long assert it themselves.
    template <class T> T* ReadValue(const ScriptObject& record)
    {
        bool ok = false;
        T* value = Read<T>(record, &ok);
        EXPECT_TRUE(ok);
        return value;
    }
    gcValEntityVariable* Variable(const EntrySelectorData& entry)
    {
        return ReadValue<gcValEntityVariable>(EntityVariableObject(Selector(), entry));
    }
    gcValEntityConstant* Constant(const EntrySelectorData& entry)
    {
        return ReadValue<gcValEntityConstant>(EntityConstantObject(Selector(), entry));
    }
    gcValEntityTimeSince* TimeSince(const EntrySelectorData& entry)
    {
        return ReadValue<gcValEntityTimeSince>(EntityTimeSinceObject(Selector(), entry));
    }
    // Counter entry of the entity's first (counting) array of counters.
    int Ticks(int entry) const { return m_entity->GetTimers()[0][entry]; }
};

TEST_F(gcEntityNumberValueTest, EveryClassReadsItsRecordAndRefusesOtherVersions)
{
    // Two field layouts serve all six classes: an entity selector followed by an entry selector,
    // or by a bare reference to an enumeration.
    const ScriptObject entry = [](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        WriteEntrySelector(w, EntrySelectorData{});
    };
    const ScriptObject handle = [](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        WriteRef(w, RefData{});
    };
    // Ties each type id to its version, base and layout. The classes that can be set have kLValue
    // as their base, and the type check in the loop holds the registered parent to the same
    // choice. A new version of a record needs its row changed here too.
    const struct
    {
        int32_t typeId;
        uint32_t version;
        ScriptBase base;
        ScriptObject fields;
    } classes[] = {
        {kEntityVariableTypeId, 2, ScriptBase::kLValue, entry},
        {kEntityHasVariablesTypeId, 1, ScriptBase::kValue, handle},
        {kEntityConstantTypeId, 2, ScriptBase::kValue, entry},
        {kEntityHasConstantsTypeId, 1, ScriptBase::kValue, handle},
        {kEntityTimeSinceTypeId, 2, ScriptBase::kLValue, entry},
        {kEntityHasTimeSinceTypeId, 2, ScriptBase::kValue, entry},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.typeId);
        const cType* type = cType::FromId(c.typeId);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetParentType(), c.base == ScriptBase::kLValue ? gcLValue::Type() : gcValue::Type());
        ExpectFrameRefusals(c.typeId, c.version, c.base, c.fields);
    }
}

// The offset of 2.7 from entry 0 has to land on entry 2: the fraction is dropped, where rounding
// would give 3 and run past the set.
TEST_F(gcEntityNumberValueTest, AFreshEntityReadsTheTemplatesVariablesAndNoTime)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Eval(Variable(Entry(m_keys.numbers, i))), EntityValueScene::Variable(i));
        EXPECT_EQ(Eval(Constant(Entry(m_keys.numbers, i))), EntityValueScene::Constant(i));
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Eval(TimeSince(Entry(m_keys.clocks, i))), 0.0f);
    }
    // An offset moves the entry along its enumeration.
    EXPECT_EQ(Eval(Variable(Entry(m_keys.numbers, 0, NumberObject(2.7f)))), EntityValueScene::Variable(2));
}

TEST_F(gcEntityNumberValueTest, SettingAVariableChangesTheEntitysCopyWhereThisMachineControlsIt)
{
    // One value object serves the whole test. It looks up its entity at every evaluation, so
    // changing m_params.pObject[0] is enough to aim it elsewhere.
    gcValEntityVariable* variable = Variable(Entry(m_keys.numbers, 1));
    ASSERT_NE(variable, nullptr);
    SetIn(variable, 5.0f);
    EXPECT_EQ(Eval(variable), 5.0f);
    EXPECT_EQ(Eval(Constant(Entry(m_keys.numbers, 1))), EntityValueScene::Constant(1));
    EXPECT_EQ(m_values->GetTemplate()->m_variables[0]->values[1], EntityValueScene::Variable(1))
        << "the template keeps its value";
    EXPECT_EQ(m_entity->GetVariables()[1][1], EntityValueScene::ShadowVariable(1))
        << "of two sets of one enumeration, the first is used";

    // Another entity of the template has its own copy.
    gcEntity* other = m_values->Place(EntityActionScene::At(100.0f, 10.0f, 0.0f));
    // The second entity still reads the template's number although the first now holds 5, so the
    // two do not share storage.
    m_params.pObject[0] = other;
    EXPECT_EQ(Eval(variable), EntityValueScene::Variable(1));

    // An entity another client controls keeps its value; setting a counter changes nothing either.
    PlayOnline(other, 2);
    SetIn(variable, 9.0f);
    EXPECT_EQ(Eval(variable), EntityValueScene::Variable(1));
    // The counter obeys the same rule of control as the variable: the 3 seconds are dropped and it
    // stays at 0.
    gcValEntityTimeSince* counter = TimeSince(Entry(m_keys.clocks, 0));
    SetIn(counter, 3.0f);
    EXPECT_EQ(Eval(counter), 0.0f);
    // Id 1 is this machine's own, so the same call that did nothing under id 2 now takes effect.
    other->SetNetClientId(1);
    SetIn(variable, 9.0f);
    EXPECT_EQ(Eval(variable), 9.0f) << "this client owns it";

    // With no entity, setting does nothing and reading gives 0.
    m_params.pObject[0] = nullptr;
    SetIn(variable, 1.0f);
    EXPECT_EQ(Eval(variable), 0.0f);
}

TEST_F(gcEntityNumberValueTest, ACounterIsSetInWholeTicksAndRunsOnWithTheEntity)
{
    gcValEntityTimeSince* counter = TimeSince(Entry(m_keys.clocks, 1));
    ASSERT_NE(counter, nullptr);
    // There are 600 ticks to a second and the fraction is cut off: 1.5 s is 900 ticks, 0.0019 s is
    // 1.14 and gives 1, 0.0015 s is 0.9 and gives 0. Ten thousand million seconds would be 6e12
    // ticks, far past an int, so the result stops at the limit.
    const struct
    {
        float seconds;
        int ticks;
    } cases[] = {
        {1.5f, 900},
        {-0.5f, -300},
        {0.0019f, 1},
        {0.0015f, 0},
        {0.0f, 0},
        // Beyond the tick range, and NaN, convert saturating.
        {1e10f, INT_MAX},
        {-1e10f, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        SetIn(counter, c.seconds);
        EXPECT_EQ(Ticks(1), c.ticks);
        EXPECT_EQ(Ticks(0), 0) << "the other entry stays";
        EXPECT_EQ(m_entity->GetTimers()[1][1], 0) << "of two lists of one enumeration, the first is used";
    }
    // The last case left the counter at INT_MAX, so it is set again before time runs on.
    SetIn(counter, 1.5f);
    // 60 updates of 10 ticks are 600 ticks, or one second. The counter goes from 900 to 1500
    // ticks, which reads as 2.5, and the untouched one from 0 to 600, which reads as 1.
    for (int frame = 0; frame < 60; ++frame) {
        gcEntity::UpdateAll(10);
    }
    EXPECT_NEAR(Eval(counter), 2.5f, 1e-5f);
    EXPECT_NEAR(Eval(TimeSince(Entry(m_keys.clocks, 0))), 1.0f, 1e-5f) << "every counter runs";
}

TEST_F(gcEntityNumberValueTest, AnUnlistedEnumerationOrAMissingEntryGivesNothingAndChangesNothing)
{
    const struct
    {
        const char* what;
        EntrySelectorData numbers;
        EntrySelectorData clocks;
        // Asks about the enumeration and not the entry, so it is 1 whenever the entity lists the
        // enumeration, even if the chosen entry does not exist.
        float hasTimeSince;
    } cases[] = {
        {"unlisted", Entry(m_unlisted, 0), Entry(m_unlisted, 0), 0.0f},
        {"no entry", Entry(m_keys.numbers, -1), Entry(m_keys.clocks, -1), 1.0f},
        {"kind 0", NoEntry(), NoEntry(), 0.0f},
        {"past the set", Entry(m_keys.numbers, 2, NumberObject(5.0f)), Entry(m_keys.clocks, 1, NumberObject(1.0f)),
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gcValEntityVariable* variable = Variable(c.numbers);
        gcValEntityTimeSince* counter = TimeSince(c.clocks);
        EXPECT_EQ(Eval(variable), 0.0f);
        EXPECT_EQ(Eval(Constant(c.numbers)), 0.0f);
        EXPECT_EQ(Eval(counter), 0.0f);
        // 77 appears nowhere else in the data. If a bad index were clamped or wrapped, the write
        // would land in a neighbouring entry, so all the entries are read back.
        SetIn(variable, 77.0f);
        SetIn(counter, 77.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_entity->GetVariables()[0][i], EntityValueScene::Variable(i));
        }
        EXPECT_EQ(Ticks(0), 0);
        EXPECT_EQ(Ticks(1), 0);
        EXPECT_EQ(Eval(ReadValue<gcValEntityHasTimeSince>(EntityHasTimeSinceObject(Selector(), c.clocks))),
                  c.hasTimeSince);
    }
}

TEST_F(gcEntityNumberValueTest, SetTestsCompareTheEnumerationHandleByValue)
{
    // Builds the record that fits the type id and reads it as a plain gcValue, so both tests can
    // run through one loop.
    auto has = [this](int32_t typeId, const gcEnumeration* e) {
        ScriptObject record = typeId == kEntityHasVariablesTypeId ? EntityHasVariablesObject(Selector(), Ref(e))
                                                                  : EntityHasConstantsObject(Selector(), Ref(e));
        return Eval(ReadValue<gcValue>(record));
    };
    for (int32_t typeId : {kEntityHasVariablesTypeId, kEntityHasConstantsTypeId}) {
        SCOPED_TRACE(typeId);
        EXPECT_EQ(has(typeId, m_keys.numbers), 1.0f);
        EXPECT_EQ(has(typeId, m_keys.clocks), 0.0f);
        EXPECT_EQ(has(typeId, nullptr), 0.0f) << "no enumeration";
    }
    EXPECT_EQ(Eval(ReadValue<gcValue>(EntityHasTimeSinceObject(Selector(), Entry(m_keys.clocks, 1)))), 1.0f);
    EXPECT_EQ(Eval(ReadValue<gcValue>(EntityHasTimeSinceObject(Selector(), Entry(m_keys.numbers, 1)))), 0.0f);
    // A set whose own handle is empty matches a test naming no enumeration.
    m_values->GetTemplate()->m_variables[1]->hEnumeration = cHandleT<gcEnumeration>();
    // An empty handle equals an empty handle, so the emptied variable set now matches. The
    // constants were left alone and still give 0.
    EXPECT_EQ(has(kEntityHasVariablesTypeId, nullptr), 1.0f);
    EXPECT_EQ(has(kEntityHasConstantsTypeId, nullptr), 0.0f);
    // Without an entity, or a template, nothing is defined.
    m_params.pObject[0] = nullptr;
    EXPECT_EQ(has(kEntityHasVariablesTypeId, m_keys.numbers), 0.0f);
    // Next the entity is there but its template is not. The set tests, the variable and the
    // counter all have to give 0 and not follow the missing template.
    m_entity->SetTemplate(nullptr);
    m_params.pObject[0] = m_entity;
    EXPECT_EQ(has(kEntityHasVariablesTypeId, m_keys.numbers), 0.0f);
    EXPECT_EQ(Eval(Variable(Entry(m_keys.numbers, 0))), 0.0f);
    EXPECT_EQ(Eval(ReadValue<gcValue>(EntityHasTimeSinceObject(Selector(), Entry(m_keys.clocks, 1)))), 0.0f);
}

TEST_F(gcEntityNumberValueTest, CopiesOwnTheirSelectorsAndVisitsNameTheEnumeration)
{
    gcValEntityVariable* variable = Variable(Entry(m_keys.numbers, 0, NumberObject(1.0f)));
    ExpectCopyOutlivesSource(variable, [this](cBase* copy) {
        auto* c = static_cast<gcValEntityVariable*>(copy);
        EXPECT_EQ(Eval(c), EntityValueScene::Variable(1));
        SetIn(c, -4.0f);
        EXPECT_EQ(Eval(c), -4.0f);
        // Puts the first value back, because the check at the top of this lambda expects it and
        // would fail if run again on the same entity.
        SetIn(c, EntityValueScene::Variable(1));
    });
    auto* has = ReadValue<gcValEntityHasConstants>(EntityHasConstantsObject(Selector(), Ref(m_keys.numbers)));
    bool sawEnumeration = false;
    // A visit may name other objects as well, so the pair is searched for and not counted. It must
    // name the value itself as the one that refers to the enumeration.
    for (const auto& [referrer, object] : Visit(*has)) {
        sawEnumeration = sawEnumeration || (referrer == has && object == m_keys.numbers);
    }
    EXPECT_TRUE(sawEnumeration);
    ExpectCopyOutlivesSource(has, [this](cBase* copy) {
        EXPECT_EQ(static_cast<gcValEntityHasConstants*>(copy)->hEnumeration, cHandleT<gcEnumeration>(m_keys.numbers));
        EXPECT_EQ(Eval(static_cast<gcValue*>(copy)), 1.0f);
    });
}

} // namespace
