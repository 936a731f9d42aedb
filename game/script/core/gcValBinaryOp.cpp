/*
 * Evaluates script operators over two operands, as floats throughout: comparisons and logic yield
 * 1.0 or 0.0. The record frame drives reading, and Evaluate fetches operand 1 inside the chosen
 * case, so a skipped operand's expression never runs.
 */
#include "game/script/core/gcValBinaryOp.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcOperands.h"
#include "game/script/core/gcOperatorMath.h"

#include <cmath>

SNOW_DEFINE_TYPE(gcValBinaryOp, gcValue, 111)

using namespace gcOperatorMath;

gcValBinaryOp::gcValBinaryOp(cBase* owner) : gcValOperatorFrame(owner, kAnd) {}

bool gcValBinaryOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    ReadCodeAndOperands(block, pool);
    // True even when the operands ran past the block; the record frame's Finish turns that into a
    // failed read.
    return true;
}

float gcValBinaryOp::Evaluate() const
{
    const float a = Operand(0);
    switch (m_nOp) {
    case kAnd:
        if (a == 0.0f) {
            return 0.0f;
        }
        return Truth(Operand(1) != 0.0f);
    case kOr:
        if (a != 0.0f) {
            return 1.0f;
        }
        return Truth(Operand(1) != 0.0f);
    case kLess:
        return Truth(a < Operand(1));
    case kLessEqual:
        return Truth(a <= Operand(1));
    case kEqual:
        return Truth(a == Operand(1));
    case kGreaterEqual:
        return Truth(a >= Operand(1));
    case kGreater:
        return Truth(a > Operand(1));
    case kNotEqual:
        return Truth(a != Operand(1));
    case kAdd:
        return a + Operand(1);
    case kSubtract:
        return a - Operand(1);
    case kMultiply:
        return a * Operand(1);
    case kDivide: {
        const float b = Operand(1);
        return b == 0.0f ? 0.0f : a / b;
    }
    case kMin: {
        const float b = Operand(1);
        // Comparisons with NaN are false, so b is returned if either operand is NaN: (NaN, 3)
        // gives 3, (3, NaN) gives NaN. kMax does the same.
        return a < b ? a : b;
    }
    case kMax: {
        const float b = Operand(1);
        return a > b ? a : b;
    }
    case kPow:
        return Pow(a, Operand(1));
    case kMod: {
        const float b = Operand(1);
        return b == 0.0f ? 0.0f : Fmod(a, b);
    }
    case kAngleDiff:
        // From 350 to 10 the difference is -340, which one turn brings to 20.
        return AngleFromTo(a, Operand(1));
    default:
        return 0.0f;
    }
}
