#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/statements/gcDoEvaluation.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/statements/gcDoSwitch.h"
#include "game/script/statements/gcDoWhile.h"
#include "game/script/tests/ScriptFileTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// An assignable value over one of eight shared slots, counting reads and writes, so that a loop's
// condition and body can share a variable. Record: block 1 { assignable-value record, index }.
class tSlot : public gcLValue
{
    SNOW_TYPE(tSlot)
public:
    explicit tSlot(cBase* owner) : gcLValue(owner) { ++tLive::s_count; }
    ~tSlot() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!block.CheckVersion<gcLValue>(this, pool, 1)) {
            return false;
        }
        return block.Read(m_index);
    }
    void AssignCopy(const cBase* source) override { m_index = static_cast<const tSlot*>(source)->m_index; }
    float Evaluate() const override
    {
        ++s_reads;
        return s_slots[m_index & 7];
    }
    void Set(float value) override
    {
        ++s_writes;
        s_slots[m_index & 7] = value;
    }

    unsigned int m_index = 0;
    static float s_slots[8];
    static int s_reads;
    static int s_writes;
};

// A value that evaluates a statement it holds and yields a fixed number (a case value that runs a
// script of its own). Made by code only.
class tRunValue : public gcValue
{
    SNOW_TYPE(tRunValue)
public:
    explicit tRunValue(cBase* owner) : gcValue(owner), m_statement(this) { ++tLive::s_count; }
    ~tRunValue() override { --tLive::s_count; }
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        if (const gcAction* statement = m_statement) {
            statement->Evaluate();
        }
        return m_value;
    }

    cBasePtrT<gcAction> m_statement;
    float m_value = 0.0f;
};

SNOW_DEFINE_TYPE(tSlot, gcLValue, 742)
SNOW_DEFINE_TYPE(tRunValue, gcValue, 744)

float tSlot::s_slots[8] = {};
int tSlot::s_reads = 0;
int tSlot::s_writes = 0;

namespace {

using namespace tWrite;
using Log = std::vector<unsigned int>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const bool s_registered = [] {
    tSlot::Type();
    tRunValue::Type();
    return true;
}();

// Record writers of the control-flow statements, byte for byte as their readers expect.
Body If(Body condition, const std::vector<Body>& then, const std::vector<Body>& otherwise, uint32_t version = 1)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(118, version);
        ActionRecord(w);
        condition(w);
        List(w, then);
        List(w, otherwise);
        w.EndBlock();
    };
}

Body Set(int32_t op, Body target, Body value, uint32_t version = 2)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(120, version);
        ActionRecord(w);
        w.S32(op);
        target(w);
        value(w);
        w.EndBlock();
    };
}

Body Switch(Body condition, const std::vector<Body>& cases, const std::vector<Body>& defaults, uint32_t version = 1)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(214, version);
        ActionRecord(w);
        condition(w);
        List(w, cases);
        List(w, defaults);
        w.EndBlock();
    };
}

// A case with up to three values (the rest empty).
Body Case(const std::vector<Body>& values, const std::vector<Body>& statements, uint32_t version = 1,
          bool disabled = false)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(215, version);
        ActionRecord(w, disabled);
        List(w, statements);
        for (std::size_t i = 0; i < 3; ++i) {
            if (i < values.size()) {
                values[i](w);
            } else {
                w.NoObject();
            }
        }
        w.EndBlock();
    };
}

Body Range(Body low, Body high, uint32_t version = 1)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(208, version);
        ValueRecord(w);
        low(w);
        high(w);
        w.EndBlock();
    };
}

Body While(Body condition, const std::vector<Body>& body, uint32_t version = 1)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(465, version);
        ActionRecord(w);
        condition(w);
        List(w, body);
        w.EndBlock();
    };
}

Body Slot(uint32_t index)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(742, 1);
        w.BeginBlock(1);
        ValueRecord(w);
        w.EndBlock();
        w.U32(index);
        w.EndBlock();
    };
}

// slot < limit, through the binary operator's "less" code.
Body Less(Body a, Body b)
{
    return Binary(2, a, b);
}

class gcControlFlowTest : public ScriptFileTest
{
protected:
    void SetUp() override
    {
        ScriptFileTest::SetUp();
        ResetSlots();
    }
    void TearDown() override
    {
        gcDoSwitch::s_fCurCondition = 0.0f;
        EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
        ScriptFileTest::TearDown();
    }
    static void ResetSlots()
    {
        for (float& slot : tSlot::s_slots) {
            slot = 0.0f;
        }
        tSlot::s_reads = 0;
        tSlot::s_writes = 0;
    }

    // Reads an event record of entries into event.
    bool ReadEvent(gcEvent& event, const std::vector<Body>& entries)
    {
        bool ok = false;
        ReadBack([&](ChunkFileWriter& w) { Event(w, entries); },
                 [&](cReadBlock&, cFile& file) { ok = event.Read(file, nullptr); });
        return ok;
    }
    // Reads entries as an event and runs it with fresh records; the run's stack data.
    gcEventStackData RunScript(const std::vector<Body>& entries)
    {
        gcEvent event(nullptr, "OnTest");
        EXPECT_TRUE(ReadEvent(event, entries));
        gcEventParams params;
        gcEventStackData data;
        event.Run(params, data);
        return data;
    }
    // Reads one polymorphic object; null when none was made. *ok receives the read's result.
    cBase* ReadObject(const Body& content, bool* ok = nullptr)
    {
        cBase* object = nullptr;
        ReadBack(content, [&](cReadBlock& block, cFile&) {
            const bool result = block.ReadBase(nullptr, nullptr, object);
            if (ok != nullptr) {
                *ok = result;
            }
        });
        return object;
    }
    // Evaluates statement in a stack item of its own over data; its result.
    static float EvaluateIn(const gcExpression& statement, gcEventStackData& data)
    {
        gcEventParams params;
        return gcEvent::EvaluateInStackItem(&statement, params, data);
    }
};

} // namespace

TEST_F(gcControlFlowTest, RecordsOfOtherVersionsAreSkippedAndRefused)
{
    struct Row
    {
        const char* name;
        std::function<Body(uint32_t)> record;
        uint32_t version;
    };
    const Row rows[] = {
        {"if", [](uint32_t v) { return If(Number(1), {Record(1)}, {}, v); }, 1},
        {"set", [](uint32_t v) { return Set(0, Slot(0), Number(1), v); }, 2},
        {"switch", [](uint32_t v) { return Switch(Number(1), {Case({Number(1)}, {})}, {}, v); }, 1},
        {"case", [](uint32_t v) { return Case({Number(1)}, {Record(1)}, v); }, 1},
        {"range", [](uint32_t v) { return Range(Number(1), Number(2), v); }, 1},
        {"while", [](uint32_t v) { return While(Number(0), {Record(1)}, v); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (uint32_t version : {row.version - 1, row.version, row.version + 1}) {
            SCOPED_TRACE(version);
            bool ok = false;
            cBase* object = ReadObject(row.record(version), &ok);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(ok, version == row.version);
            delete object;
        }
    }
    // A statement record of another version fails the statement too, keeping the reader in step.
    bool ok = true;
    delete ReadObject(
        [](ChunkFileWriter& w) {
            w.BeginObject(465, 1);
            ActionRecord(w, false, 2);
            Number(1)(w);
            List(w, {Record(1)});
            w.EndBlock();
        },
        &ok);
    EXPECT_FALSE(ok);
}

TEST_F(gcControlFlowTest, IfRunsTheThenListUnlessTheConditionIsZero)
{
    struct Row
    {
        Body condition;
        unsigned int expected;
    };
    const Row rows[] = {
        {Number(1.0f), 1},
        {Number(-0.5f), 1},
        {Number(kNaN), 1},
        {Number(kInf), 1},
        {Number(0.0f), 2},
        {Number(-0.0f), 2},
        // A condition left empty by the data counts as 0.0.
        {None(), 2},
    };
    for (const Row& row : rows) {
        tRecord::s_log.clear();
        RunScript({If(row.condition, {Record(1)}, {Record(2)}), Record(3)});
        EXPECT_EQ(tRecord::s_log, (Log{row.expected, 3}));
    }
    // A return in the chosen list ends the event; the if yields the run's result.
    tRecord::s_log.clear();
    gcEventStackData data = RunScript({If(Number(1), {Return(Number(6.5f)), Record(1)}, {}), Record(2)});
    EXPECT_EQ(data.fResult, 6.5f);
    EXPECT_TRUE(tRecord::s_log.empty());

    auto* statement = static_cast<gcDoEvaluation*>(ReadObject(If(Number(0), {}, {Return(Number(2.0f))})));
    ASSERT_NE(statement, nullptr);
    gcEventStackData direct;
    direct.fResult = 9.0f;
    EXPECT_EQ(EvaluateIn(*statement, direct), 2.0f);
    statement->SetCondition(nullptr);
    statement->GetElseStatements().DeleteExpressions();
    EXPECT_EQ(EvaluateIn(*statement, direct), 2.0f);
    delete statement;
}

TEST_F(gcControlFlowTest, AssignmentCombinesByItsCodeAndYieldsTheValue)
{
    struct Row
    {
        int32_t op;
        float value;
        float stored;
        int targetReads;
        int writes;
    };
    const Row rows[] = {
        {0, 4.0f, 4.0f, 0, 1},   {1, 4.0f, 14.0f, 1, 1}, {2, 4.0f, 6.0f, 1, 1},
        {3, 4.0f, 40.0f, 1, 1},  {4, 4.0f, 2.5f, 1, 1},  {4, 0.0f, kInf, 1, 1},
        {4, -0.0f, -kInf, 1, 1}, {7, 4.0f, 10.0f, 1, 0}, {-1, 4.0f, 10.0f, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        ResetSlots();
        tSlot::s_slots[0] = 10.0f;
        tProbe::s_evaluations = 0;
        auto* statement = static_cast<gcDoSetValue*>(ReadObject(Set(row.op, Slot(0), Probe(row.value))));
        ASSERT_NE(statement, nullptr);
        gcEventStackData data;
        // The right-hand value, not what was stored.
        EXPECT_EQ(EvaluateIn(*statement, data), row.value);
        EXPECT_EQ(tSlot::s_slots[0], row.stored);
        EXPECT_EQ(tSlot::s_reads, row.targetReads);
        EXPECT_EQ(tSlot::s_writes, row.writes);
        EXPECT_EQ(tProbe::s_evaluations, 1);
        delete statement;
    }
    // 0 / 0 stores NaN.
    ResetSlots();
    RunScript({Set(4, Slot(1), Number(0.0f))});
    EXPECT_TRUE(std::isnan(tSlot::s_slots[1]));
}

TEST_F(gcControlFlowTest, AssignmentWithEmptySlotsIsHarmless)
{
    // Without a target nothing is evaluated and nothing stored.
    tProbe::s_evaluations = 0;
    auto* statement = static_cast<gcDoSetValue*>(ReadObject(Set(1, None(), Probe(3.0f))));
    ASSERT_NE(statement, nullptr);
    gcEventStackData data;
    EXPECT_EQ(EvaluateIn(*statement, data), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    delete statement;

    // A target that cannot be assigned is dropped as the record is read, which reads on.
    bool ok = false;
    statement = static_cast<gcDoSetValue*>(ReadObject(Set(0, Number(2.0f), Probe(3.0f)), &ok));
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(statement->GetTarget(), nullptr);
    EXPECT_NE(statement->GetValue(), nullptr);
    EXPECT_EQ(EvaluateIn(*statement, data), 0.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    delete statement;

    // An empty value counts as 0.0.
    tSlot::s_slots[2] = 5.0f;
    RunScript({Set(2, Slot(2), None()), Set(3, Slot(3), None())});
    EXPECT_EQ(tSlot::s_slots[2], 5.0f);
    EXPECT_EQ(tSlot::s_slots[3], 0.0f);
}

TEST_F(gcControlFlowTest, SwitchRunsTheFirstMatchingCaseOrTheDefault)
{
    const auto script = [](float value) {
        return std::vector<Body>{
            Switch(Number(value),
                   {Case({Number(1.0f)}, {Record(1)}), Case({Number(2.0f), Number(3.0f)}, {Record(2)}),
                    Case({Range(Number(2.5f), Number(4.0f))}, {Record(3)})},
                   {Record(9)}),
            Record(10)};
    };
    struct Row
    {
        float value;
        Log log;
    };
    const Row rows[] = {{3.0f, {2, 10}},
                        {1.0f, {1, 10}},
                        {3.5f, {3, 10}},
                        {5.0f, {9, 10}},
                        // Exact float equality: NaN matches nothing, a near value no case.
                        {kNaN, {9, 10}},
                        {std::nextafter(2.0f, 3.0f), {9, 10}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        tRecord::s_log.clear();
        RunScript(script(row.value));
        EXPECT_EQ(tRecord::s_log, row.log);
    }

    // The switch yields 1.0 after a match, 0.0 after the default list.
    for (float value : {3.0f, 5.0f}) {
        auto* statement = static_cast<gcDoSwitch*>(ReadObject(script(value)[0]));
        ASSERT_NE(statement, nullptr);
        gcEventStackData data;
        EXPECT_EQ(EvaluateIn(*statement, data), value == 3.0f ? 1.0f : 0.0f);
        delete statement;
    }
}

TEST_F(gcControlFlowTest, CaseRangeIncludesBothEndsAndEvaluatesTheHighBoundOnlyWhenNeeded)
{
    struct Row
    {
        float low;
        float high;
        float value;
        bool matches;
        int highEvaluations;
    };
    const Row rows[] = {
        {2.0f, 4.0f, 2.0f, true, 1},
        {2.0f, 4.0f, 4.0f, true, 1},
        {2.0f, 4.0f, 3.0f, true, 1},
        {2.0f, 4.0f, 4.5f, false, 1},
        {2.0f, 4.0f, 1.5f, false, 0},
        {2.0f, 4.0f, kNaN, false, 1},
        // Reversed bounds match nothing.
        {4.0f, 2.0f, 2.0f, false, 0},
        {4.0f, 2.0f, 3.0f, false, 0},
        {4.0f, 2.0f, 4.0f, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.low << ".." << row.high << " on " << row.value);
        tRecord::s_log.clear();
        tProbe::s_evaluations = 0;
        RunScript({Switch(Number(row.value), {Case({Range(Number(row.low), Probe(row.high))}, {Record(1)})}, {})});
        EXPECT_EQ(tRecord::s_log.size(), row.matches ? 1u : 0u);
        EXPECT_EQ(tProbe::s_evaluations, row.highEvaluations);
    }

    // As a value: the low bound below it, the switch value inside, the high bound above it.
    auto* range = static_cast<gcValCaseRange*>(ReadObject(Range(Number(2.0f), Number(4.0f))));
    ASSERT_NE(range, nullptr);
    for (auto [value, expected] : {std::pair{1.0f, 2.0f}, {3.0f, 3.0f}, {9.0f, 4.0f}}) {
        gcDoSwitch::s_fCurCondition = value;
        EXPECT_EQ(range->Evaluate(), expected);
    }
    // Empty bounds count as 0.0.
    range->SetBound(gcValCaseRange::kLow, nullptr);
    range->SetBound(gcValCaseRange::kHigh, nullptr);
    gcDoSwitch::s_fCurCondition = 0.0f;
    EXPECT_EQ(range->Evaluate(), 0.0f);
    delete range;
}

TEST_F(gcControlFlowTest, CaseValuesEndAtTheFirstEmptySlot)
{
    tProbe::s_evaluations = 0;
    // An empty first slot never matches, even with a matching value behind it.
    RunScript({Switch(Number(3.0f), {Case({None(), Probe(3.0f)}, {Record(1)})}, {Record(9)})});
    EXPECT_EQ(tRecord::s_log, (Log{9}));
    EXPECT_EQ(tProbe::s_evaluations, 0);

    // Values are tried in order and the first match ends the case.
    tRecord::s_log.clear();
    RunScript({Switch(Number(3.0f), {Case({Probe(1.0f), Probe(3.0f), Probe(3.0f)}, {Record(1)})}, {})});
    EXPECT_EQ(tRecord::s_log, (Log{1}));
    EXPECT_EQ(tProbe::s_evaluations, 2);
}

TEST_F(gcControlFlowTest, EveryStatementOfTheCaseListTakesPart)
{
    // A plain statement yields 1.0 and so ends the switch; a disabled case is passed over.
    RunScript({Switch(Number(3.0f),
                      {Case({Number(3.0f)}, {Record(1)}, 1, true), Case({Number(2.0f)}, {Record(2)}), Record(5),
                       Case({Number(3.0f)}, {Record(3)})},
                      {Record(9)}),
               Record(10)});
    EXPECT_EQ(tRecord::s_log, (Log{5, 10}));
}

TEST_F(gcControlFlowTest, BreakEndsTheSwitchAndReturnEndsTheEvent)
{
    gcEventStackData data = RunScript(
        {Switch(Number(1.0f),
                {Case({Number(1.0f)}, {Record(1), Break(), Record(2)}), Case({Number(1.0f)}, {Record(3)})}, {}),
         Record(4)});
    EXPECT_EQ(tRecord::s_log, (Log{1, 4}));
    EXPECT_EQ(data.nFlags, 0u);

    tRecord::s_log.clear();
    data = RunScript(
        {Switch(Number(1.0f), {Case({Number(1.0f)}, {Return(Number(8.0f)), Record(2)})}, {Record(3)}), Record(4)});
    EXPECT_TRUE(tRecord::s_log.empty());
    EXPECT_EQ(data.fResult, 8.0f);
    EXPECT_EQ(data.nFlags, static_cast<unsigned int>(gcEventStackData::kReturn));

    // A break in the default list is cleared by the switch too.
    tRecord::s_log.clear();
    data = RunScript({Switch(Number(1.0f), {}, {Break(), Record(3)}), Record(4)});
    EXPECT_EQ(tRecord::s_log, (Log{4}));
    EXPECT_EQ(data.nFlags, 0u);
}

// A switch that runs from inside another switch's case value puts the outer value back when it ends,
// so the outer switch's later cases still match against their own switch's value.
TEST_F(gcControlFlowTest, ANestedSwitchLeavesTheOuterValueToTheOuterCases)
{
    auto* inner = static_cast<gcAction*>(ReadObject(Switch(Number(7.0f), {Case({Number(7.0f)}, {Record(7)})}, {})));
    ASSERT_NE(inner, nullptr);
    auto* outer = static_cast<gcDoSwitch*>(ReadObject(
        Switch(Number(3.0f), {Case({Number(3.0f)}, {Record(3)}), Case({Number(3.0f)}, {Record(4)})}, {Record(9)})));
    ASSERT_NE(outer, nullptr);
    // The first case's value runs the inner switch and yields 5.0: no match, the second case is next.
    auto* first = static_cast<gcDoSwitchCase*>(outer->GetCases().GetHead());
    auto* value = new tRunValue(first);
    value->m_statement.Store(inner);
    inner->SetOwner(value);
    value->m_value = 5.0f;
    first->SetValue(0, value);

    gcDoSwitch::s_fCurCondition = 42.0f;
    gcEventStackData data;
    EXPECT_EQ(EvaluateIn(*outer, data), 1.0f);
    EXPECT_EQ(tRecord::s_log, (Log{7, 4}));
    EXPECT_EQ(gcDoSwitch::s_fCurCondition, 42.0f);
    delete outer;
}

TEST_F(gcControlFlowTest, WhileStopsAfterTenThousandPasses)
{
    gcEventStackData data = RunScript({While(Number(1.0f), {Record(1)}), Record(2)});
    ASSERT_EQ(tRecord::s_log.size(), 10001u);
    EXPECT_EQ(tRecord::s_log.back(), 2u);
    EXPECT_EQ(tRecord::s_log[9999], 1u);
    EXPECT_EQ(data.nFlags, 0u);

    // NaN counts as true; the condition is asked once per pass and not again after the last.
    tRecord::s_log.clear();
    tProbe::s_evaluations = 0;
    RunScript({While(Probe(kNaN), {Record(1)})});
    EXPECT_EQ(tRecord::s_log.size(), 10000u);
    EXPECT_EQ(tProbe::s_evaluations, 10000);
}

TEST_F(gcControlFlowTest, WhileRunsWhileItsConditionHolds)
{
    // slot0 = 0; while slot0 < 5: slot0 += 1, record.
    tSlot::s_slots[0] = 9.0f;
    RunScript({Set(0, Slot(0), Number(0.0f)),
               While(Less(Slot(0), Number(5.0f)), {Set(1, Slot(0), Number(1.0f)), Record(1)}), Record(2)});
    EXPECT_EQ(tRecord::s_log, (Log{1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(tSlot::s_slots[0], 5.0f);

    // False at the start runs nothing; so does a loop without a condition.
    tRecord::s_log.clear();
    for (const Body& condition : {Number(0.0f), None()}) {
        auto* loop = static_cast<gcDoWhile*>(ReadObject(While(condition, {Record(1)})));
        ASSERT_NE(loop, nullptr);
        gcEventStackData data;
        data.fResult = 3.0f;
        EXPECT_EQ(EvaluateIn(*loop, data), 0.0f);
        delete loop;
    }
    EXPECT_TRUE(tRecord::s_log.empty());
}

TEST_F(gcControlFlowTest, WhileHonoursBreakAndReturnAndHasNoLoopObject)
{
    tThing outer(nullptr);
    tForEach::s_objects = {&outer};
    gcEventStackData data = RunScript(
        {ForEach(1, {While(Number(1.0f), {SeeLoop(), Record(1), Break(), Record(2)}), SeeLoop()}), Record(3)});
    EXPECT_EQ(tRecord::s_log, (Log{1, 3}));
    EXPECT_EQ(tSeeLoop::s_seen, (std::vector<cBase*>{nullptr, &outer}));
    EXPECT_EQ(data.nFlags, 0u);

    tRecord::s_log.clear();
    data = RunScript({While(Number(1.0f), {Record(1), Return(Number(4.5f)), Record(2)}), Record(3)});
    EXPECT_EQ(tRecord::s_log, (Log{1}));
    EXPECT_EQ(data.fResult, 4.5f);
    EXPECT_EQ(data.nFlags, static_cast<unsigned int>(gcEventStackData::kReturn));

    // The loop yields the run's result after its last pass.
    auto* loop =
        static_cast<gcDoWhile*>(ReadObject(While(Less(Slot(0), Number(2.0f)), {Set(1, Slot(0), Number(1.0f))})));
    ASSERT_NE(loop, nullptr);
    tSlot::s_slots[0] = 0.0f;
    gcEventStackData direct;
    direct.fResult = 1.25f;
    EXPECT_EQ(EvaluateIn(*loop, direct), 1.25f);
    delete loop;
}

TEST_F(gcControlFlowTest, CopiesAreDeepAndRunAlike)
{
    tPool other("Copies");
    auto* source = static_cast<gcAction*>(
        ReadObject(If(Number(1.0f),
                      {Switch(Slot(0),
                              {Case({Range(Number(0.0f), Number(2.0f))}, {Set(1, Slot(1), Number(3.0f))}, 1, true),
                               Case({Number(1.0f), Number(5.0f)}, {Set(1, Slot(1), Number(10.0f))})},
                              {Record(9)}),
                       While(Less(Slot(2), Number(3.0f)), {Set(1, Slot(2), Number(1.0f)), Record(1)})},
                      {Record(8)})));
    ASSERT_NE(source, nullptr);
    source->SetLinkFlags(gcAction::kFlag1);
    cBase* made = source->Copy(&other.pool, nullptr);
    auto* copy = dcast<gcDoEvaluation*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLinkFlags(), gcAction::kFlag1);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->GetCondition()), &other.pool);
    EXPECT_EQ(copy->GetCondition()->GetOwner(), copy);

    // Every object of the copy is new, in the copy's pool, and owned within the copy.
    using Visits = std::vector<std::pair<cBase*, cBase*>>;
    Visits visits;
    copy->VisitReferences(
        0, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            static_cast<Visits*>(context)->push_back({referrer, object});
        },
        &visits, 0);
    EXPECT_EQ(visits.size(), 27u);
    for (const auto& [referrer, object] : visits) {
        EXPECT_EQ(cMemPool::GetPoolFromPtr(object), &other.pool);
        EXPECT_EQ(object->GetOwner(), referrer);
    }
    delete source;

    tSlot::s_slots[0] = 1.0f;
    gcEventStackData data;
    EvaluateIn(*copy, data);
    // The disabled first case stayed disabled: the second case matched the 1.0.
    EXPECT_EQ(tSlot::s_slots[1], 10.0f);
    EXPECT_EQ(tRecord::s_log, (Log{1, 1, 1}));
    delete copy;
    EXPECT_EQ(other.Used(), 0u);
}

TEST_F(gcControlFlowTest, CopiesFromAnotherClassOrFromItselfChangeNothing)
{
    auto* loop =
        static_cast<gcDoWhile*>(ReadObject(While(Less(Slot(0), Number(2.0f)), {Set(1, Slot(0), Number(1.0f))})));
    auto* choice = static_cast<gcDoSwitch*>(ReadObject(Switch(Slot(0), {Case({Number(1.0f)}, {Record(1)})}, {})));
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(choice, nullptr);
    gcValue* condition = loop->GetCondition();
    gcValue* chosen = choice->GetCondition();

    loop->AssignCopy(choice);
    loop->AssignCopy(loop);
    choice->AssignCopy(loop);
    EXPECT_EQ(loop->GetCondition(), condition);
    EXPECT_EQ(choice->GetCondition(), chosen);

    // The loop still runs as read.
    tSlot::s_slots[0] = 0.0f;
    gcEventStackData data;
    EvaluateIn(*loop, data);
    EXPECT_EQ(tSlot::s_slots[0], 2.0f);
    delete choice;
    delete loop;
}

TEST_F(gcControlFlowTest, StatementsNestedPastTheCapAreCutThereAndTheRestReadsAndRuns)
{
    // Ifs nested inside one another's then-lists, written without recursion; the innermost holds a
    // record that logs. Past the cap the nested statement is skipped unmade, and the file stays in step.
    const auto nested = [](int depth) {
        return [depth](ChunkFileWriter& w) {
            for (int i = 0; i < depth; ++i) {
                w.BeginObject(118, 1);
                ActionRecord(w);
                Number(1)(w);
                w.BeginBlock(1);
                w.S32(1);
            }
            Record(7)(w);
            for (int i = 0; i < depth; ++i) {
                w.EndBlock();
                List(w, {});
                w.EndBlock();
            }
        };
    };
    struct Row
    {
        int depth;
        bool innermostRuns;
    };
    const Row rows[] = {{cReadBlock::kMaxNesting - 1, true}, {cReadBlock::kMaxNesting, false}, {100000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        tRecord::s_log.clear();
        cBase* object = ReadObject(nested(row.depth));
        ASSERT_NE(object, nullptr);
        gcEventStackData data;
        EvaluateIn(*static_cast<gcExpression*>(object), data);
        EXPECT_EQ(tRecord::s_log.size(), row.innermostRuns ? 1u : 0u);
        delete object;
    }
}
