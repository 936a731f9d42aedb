/*
 * Tests script values that compute a float from one, two or three operand values. Table cases are
 * turned into operators over counting probes, evaluated, and compared with the expected result and
 * evaluation count. Other tests write records through a chunk writer, read them back through
 * ReadBase or Read, and check good, malformed and repeated input, then deep copies and reference
 * visits. Operators own their operands, so deleting the root releases the whole tree; several
 * tests confirm this by finding the fixture's pool empty at the end.
 */
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValTrinaryOp.h"
#include "game/script/core/gcValUnaryOp.h"
#include "game/script/tests/ScriptFileTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace tWrite;

// Markers of the case table: a quiet NaN operand, and an empty operand entry.
constexpr float kNaN = std::bit_cast<float>(0x7FC00000u);
constexpr float kNone = std::bit_cast<float>(0x7FC0BEEFu);
[[maybe_unused]] constexpr float kInf = std::numeric_limits<float>::infinity();

struct OperatorCase
{
    int kind; // operands: 1, 2 or 3
    int op;
    unsigned int flags;
    float operands[3];
    float expected;
    int evaluations; // operand values evaluated
};

const OperatorCase kCases[] = {
#include "game/script/tests/gcOperatorCases.inc"
};

// Compares bit patterns because a NaN never equals itself, and a plain NaN test would also take
// kNaN, which is a real operand value, for an empty slot.
bool IsNone(float x)
{
    return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(kNone);
}

// Turns one table entry into an operand. The kNone marker gives null, which leaves the slot empty,
// while kNaN still gives a probe holding NaN. The probe is owned by the operator passed as owner,
// which must therefore exist first.
gcValue* MakeProbe(cMemPool* pool, cBase* owner, float x)
{
    if (IsNone(x)) {
        return nullptr;
    }
    auto* probe = static_cast<tProbe*>(tProbe::New(pool, owner));
    probe->m_value = x;
    return probe;
}

// The operator of a case, its operands probes that count their evaluations.
gcValue* MakeOperator(cMemPool* pool, const OperatorCase& c)
{
    switch (c.kind) {
    case 1: {
        auto* op = static_cast<gcValUnaryOp*>(gcValUnaryOp::New(pool, nullptr));
        op->SetOp(c.op);
        op->SetOperand(MakeProbe(pool, op, c.operands[0]));
        return op;
    }
    case 2: {
        auto* op = static_cast<gcValBinaryOp*>(gcValBinaryOp::New(pool, nullptr));
        op->SetOp(c.op);
        for (int i = 0; i < 2; ++i) {
            op->SetOperand(i, MakeProbe(pool, op, c.operands[i]));
        }
        return op;
    }
    // Flags exist for the three-operand form alone; the other two cases ignore c.flags. Any kind
    // other than 1 or 2 also lands here.
    default: {
        auto* op = static_cast<gcValTrinaryOp*>(gcValTrinaryOp::New(pool, nullptr));
        op->SetOp(c.op);
        op->SetFlags(c.flags);
        for (int i = 0; i < 3; ++i) {
            op->SetOperand(i, MakeProbe(pool, op, c.operands[i]));
        }
        return op;
    }
    }
}

class gcOperatorTest : public ScriptFileTest
{
protected:
    tPool m_pool{"OperatorTest"};
};

} // namespace

// Every code of the three operators against the float32 model, with how many operands each ran.
TEST_F(gcOperatorTest, EveryCodeMatchesTheSinglePrecisionModel)
{
    for (const OperatorCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << c.op << " flags " << c.flags << " ("
                                        << c.operands[0] << ", " << c.operands[1] << ", " << c.operands[2] << ")");
        gcValue* op = MakeOperator(&m_pool.pool, c);
        ASSERT_NE(op, nullptr);
        // The counter is static and shared by all probes, so it must be cleared for each case,
        // after the operator is built and right before the one evaluation being counted.
        tProbe::s_evaluations = 0;
        const float result = op->Evaluate();
        // Any NaN satisfies an expected NaN, whatever its sign or payload bits.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(result)) << result;
        } else {
            // Comparing bits is stricter than comparing floats: 0.0 and -0.0 are equal as floats
            // but differ here in the sign bit.
            EXPECT_EQ(std::bit_cast<uint32_t>(result), std::bit_cast<uint32_t>(c.expected))
                << result << " expected " << c.expected;
        }
        EXPECT_EQ(tProbe::s_evaluations, c.evaluations);
        delete op;
    }
    EXPECT_EQ(m_pool.Used(), 0u);
}

TEST_F(gcOperatorTest, OperatorsReadFromDataAndEvaluate)
{
    struct Case
    {
        const char* what;
        Body record;
        float expected;
    };
    // An empty operand counts as 0: cos(0) is 1, and 0 - 4 is -4. In the nested case the increment
    // gives 2 and the lerp, whose first operand is the weight, gives 2 + 0.5 * (4 - 2) = 3, so the
    // product is 6.
    const Case cases[] = {
        {"number", Number(2.5f), 2.5f},
        {"unary", Unary(gcValUnaryOp::kSquare, Number(-3.0f)), 9.0f},
        {"unary without operand", Unary(gcValUnaryOp::kCos, None()), 1.0f},
        {"binary", Binary(gcValBinaryOp::kSubtract, Number(10.0f), Number(4.0f)), 6.0f},
        {"binary with an empty entry", Binary(gcValBinaryOp::kSubtract, None(), Number(4.0f)), -4.0f},
        {"nested",
         Binary(gcValBinaryOp::kMultiply, Unary(gcValUnaryOp::kIncrement, Number(1.0f)),
                Trinary(gcValTrinaryOp::kLerp, 0, Number(0.5f), Number(2.0f), Number(4.0f))),
         6.0f},
        {"uncreatable operand", Unary(gcValUnaryOp::kNegate, Uncreatable(108)), -0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cBase* object = nullptr;
        // Starts as the opposite of the expected outcome, so the check also fails if the callback
        // never runs.
        bool ok = false;
        ReadBack(c.record, [&](cReadBlock& outer, cFile&) { ok = outer.ReadBase(&m_pool.pool, nullptr, object); });
        EXPECT_TRUE(ok);
        auto* value = dcast<gcValue*>(object);
        ASSERT_NE(value, nullptr);
        // This is a float comparison, so the -0.0 expected of the uncreatable operand would also
        // match 0.0.
        EXPECT_EQ(value->Evaluate(), c.expected);
        delete object;
    }
    EXPECT_EQ(m_pool.Used(), 0u);
}

// A record of another version, or whose value record fails, is skipped whole and fails; a
// statement given as an operand is deleted and fails the read.
TEST_F(gcOperatorTest, BadRecordsAreSkippedWhole)
{
    struct Case
    {
        const char* what;
        Body record;
    };
    // Writes version 2, where the well-formed records in these tests use version 1. An operator
    // code and an operand follow, giving the reader content that it must not take.
    const auto badVersion = [](int32_t id) {
        return [id](ChunkFileWriter& w) {
            w.BeginObject(id, 2);
            ValueRecord(w);
            w.S32(1);
            Number(1.0f)(w);
            w.EndBlock();
        };
    };
    // Keeps the operator's own version at 1 and alters the nested value record instead, so the
    // failure comes from one level further in.
    const auto badValue = [](int32_t id, int operands) {
        return [id, operands](ChunkFileWriter& w) {
            w.BeginObject(id, 1);
            ValueRecord(w, 1, 3);
            // The three-operand record carries a flags word before its operator code; the other
            // two have none.
            if (id == 112) {
                w.U32(0);
            }
            w.S32(1);
            for (int i = 0; i < operands; ++i) {
                Number(1.0f)(w);
            }
            w.EndBlock();
        };
    };
    const Case cases[] = {
        {"number version",
         [](ChunkFileWriter& w) {
             w.BeginObject(114, 2);
             ValueRecord(w);
             w.F32(5.0f);
             w.EndBlock();
         }},
        {"unary version", badVersion(110)},
        {"binary version", badVersion(111)},
        {"trinary version", badVersion(112)},
        {"unary value record", badValue(110, 1)},
        {"binary value record", badValue(111, 2)},
        {"trinary value record", badValue(112, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cBase* object = nullptr;
        bool ok = true;
        ReadBack(c.record, [&](cReadBlock& outer, cFile&) { ok = outer.ReadBase(&m_pool.pool, nullptr, object); });
        EXPECT_FALSE(ok);
        // A failed read still hands back the object it made, so the caller has to delete it.
        ASSERT_NE(object, nullptr);
        // Nothing of the record was taken: the object evaluates as a new one does.
        cBase* fresh = object->GetType()->GetNewFunc()(nullptr, nullptr);
        EXPECT_EQ(dcast<gcValue*>(object)->Evaluate(), dcast<gcValue*>(fresh)->Evaluate());
        delete fresh;
        delete object;
    }

    // An operand that is no value leaves the operand empty; the operator still reads.
    cBase* object = nullptr;
    bool ok = false;
    ReadBack(Unary(gcValUnaryOp::kNegate, Record(4)),
             [&](cReadBlock& outer, cFile&) { ok = outer.ReadBase(&m_pool.pool, nullptr, object); });
    EXPECT_TRUE(ok);
    auto* unary = dcast<gcValUnaryOp*>(object);
    ASSERT_NE(unary, nullptr);
    EXPECT_EQ(unary->GetOperand(), nullptr);
    delete object;
    // An empty pool shows that nothing made for the rejected operand was left behind.
    EXPECT_EQ(m_pool.Used(), 0u);
}

// An operand whose record claims an end past the operator's leaves nothing more of the operator to read: the
// operands after it would be made from the bytes that follow the operator (here a whole number record).
TEST_F(gcOperatorTest, AnOperandRunningPastTheOperatorEndsItsOperands)
{
    cBase* object = nullptr;
    bool ok = true;
    ReadBack(
        [](ChunkFileWriter& w) {
            // An outer block encloses both the operator and the bytes after it, so a read past the
            // operator would still find well-formed data.
            w.BeginBlock(1);
            w.BeginObject(112, 1);
            ValueRecord(w);
            w.U32(0);
            w.S32(gcValTrinaryOp::kLerp);
            const std::size_t first = w.Position();
            Number(1.0f)(w);
            // Remembers where the first operand's block starts, because its claimed end can be
            // changed only after the position behind the operator is known.
            const std::size_t lead = w.FirstBlockFrom(first);
            Number(2.0f)(w);
            Number(3.0f)(w);
            w.EndBlock();
            const std::size_t after = w.Position();
            w.U32(0);
            // Whole number records placed behind the operator. If reading went on after the first
            // operand, slots 1 and 2 could be filled from here, which the null checks below would
            // catch.
            Number(40.0f)(w);
            Number(50.0f)(w);
            w.EndBlock();
            w.Runaway(lead, static_cast<uint32_t>(after));
        },
        [&](cReadBlock&, cFile& file) {
            // Opens the outer block by hand so that the operator is read inside it. Skip then
            // passes over whatever the failed read left of that block.
            cReadBlock holder(file, 1);
            ok = holder.ReadBase(&m_pool.pool, nullptr, object);
            holder.Skip();
        });
    EXPECT_FALSE(ok);
    auto* trinary = dcast<gcValTrinaryOp*>(object);
    ASSERT_NE(trinary, nullptr);
    EXPECT_EQ(trinary->GetOperand(1), nullptr) << "an operand was made from outside the operator";
    EXPECT_EQ(trinary->GetOperand(2), nullptr);
    delete object;
}

TEST_F(gcOperatorTest, ReadingOverAnOperatorReplacesItsOperands)
{
    // Lives on the stack while its operands come from the fixture's pool. The local is destroyed
    // before the fixture, so the operands are released while their pool still exists.
    gcValTrinaryOp op(nullptr);
    const Body first = Trinary(gcValTrinaryOp::kChoose, 1, Number(1.0f), Probe(2.0f), Probe(3.0f));
    const Body second = Trinary(gcValTrinaryOp::kClamp, 2, Probe(-5.0f), None(), Number(4.0f));
    for (const Body& record : {first, second}) {
        ReadBack(record, [&](cReadBlock&, cFile& file) {
            // Read expects the type id to be consumed already, so it is taken from the file first;
            // ReadBase is given the record with the id still in front.
            int32_t id = 0;
            file.Read(id);
            EXPECT_EQ(id, 112);
            EXPECT_TRUE(op.Read(file, &m_pool.pool));
        });
    }
    EXPECT_EQ(op.GetOp(), gcValTrinaryOp::kClamp);
    EXPECT_EQ(op.GetFlags(), 2u);
    EXPECT_EQ(op.GetOperand(1), nullptr);
    // Clamping -5 between the empty lower operand, taken as 0, and 4 gives 0.
    EXPECT_EQ(op.Evaluate(), 0.0f);
    // One probe left: the first record's two were deleted.
    EXPECT_EQ(tLive::s_count, m_liveBefore + 1);
}

TEST_F(gcOperatorTest, CopiesAreDeepAndVisitsReachTheOperandsInOrder)
{
    tThing owner(nullptr);
    // The originals are made with a null pool, so finding the copies in m_pool proves that they
    // were newly allocated there at every level.
    auto* unary = static_cast<gcValUnaryOp*>(gcValUnaryOp::New(nullptr, nullptr));
    unary->SetOp(gcValUnaryOp::kNegate);
    unary->SetOperand(MakeProbe(nullptr, unary, 3.0f));
    auto* binary = static_cast<gcValBinaryOp*>(gcValBinaryOp::New(nullptr, nullptr));
    binary->SetOp(gcValBinaryOp::kAdd);
    binary->SetOperand(0, unary);
    binary->SetOperand(1, MakeProbe(nullptr, binary, 10.0f));

    cBase* made = binary->Copy(&m_pool.pool, &owner);
    auto* copy = dcast<gcValBinaryOp*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), &owner);
    // Negating 3 and adding 10 gives 7.
    EXPECT_EQ(copy->Evaluate(), 7.0f);
    auto* copiedUnary = dcast<gcValUnaryOp*>(copy->GetOperand(0));
    ASSERT_NE(copiedUnary, nullptr);
    EXPECT_NE(copiedUnary, unary);
    EXPECT_EQ(copiedUnary->GetOwner(), copy);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copiedUnary), &m_pool.pool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(copiedUnary->GetOperand()), &m_pool.pool);
    EXPECT_EQ(copiedUnary->GetOperand()->GetOwner(), copiedUnary);

    std::vector<std::pair<const cBase*, const cBase*>> seen;
    copy->VisitReferences(
        0x2000, nullptr,
        [](cBase* referrer, cBase* object, void* context) {
            static_cast<std::vector<std::pair<const cBase*, const cBase*>>*>(context)->push_back({referrer, object});
        },
        &seen, 1);
    // The walk is depth first: each value is reported before its operands, and everything below
    // operand 0 comes before operand 1. The root's referrer is the null passed in.
    const std::vector<std::pair<const cBase*, const cBase*>> expected = {
        {nullptr, copy},
        {copy, copiedUnary},
        {copiedUnary, copiedUnary->GetOperand()},
        {copy, copy->GetOperand(1)},
    };
    EXPECT_EQ(seen, expected);

    // A source without an operand empties the copy's slot.
    gcValUnaryOp empty(nullptr);
    copiedUnary->AssignCopy(&empty);
    EXPECT_EQ(copiedUnary->GetOperand(), nullptr);
    // The operator code is taken from the source too: kNegate gives way to the 0 of a newly made
    // operator.
    EXPECT_EQ(copiedUnary->GetOp(), 0);

    // The number copies its value.
    gcValNumber number(nullptr);
    number.SetValue(1.25f);
    cBase* numberCopy = number.Copy(&m_pool.pool, nullptr);
    EXPECT_EQ(static_cast<gcValue*>(numberCopy)->Evaluate(), 1.25f);
    delete numberCopy;

    delete made;
    delete binary;
    EXPECT_EQ(m_pool.Used(), 0u);
}
