#pragma once
// A script operator with two operands: logic, comparisons, arithmetic and angles.

#include "game/script/core/gcOperands.h"

// Combines operands 0 and 1 by a code stored in the data. Operand 0 is always evaluated; operand 1
// only where the code needs it (the logical codes short-circuit). An empty operand entry evaluates
// as 0.0.
class gcValBinaryOp : public gcValOperatorFrame<gcValBinaryOp, 2>
{
    SNOW_TYPE(gcValBinaryOp)
public:
    static constexpr unsigned int kVersion = 1;

    enum eOp : int
    {
        kAnd = 0,
        kOr = 1,
        kLess = 2,
        kLessEqual = 3,
        kEqual = 4,
        kGreaterEqual = 5,
        kGreater = 6,
        kNotEqual = 7,
        kAdd = 8,
        kSubtract = 9,
        kMultiply = 10,
        kDivide = 11, // 0.0 for a zero divisor
        kMin = 12,
        kMax = 13,
        kPow = 14,
        kMod = 15,       // 0.0 for a zero divisor
        kAngleDiff = 16, // signed angle from operand 0 to operand 1
    };

    // Code 0 with two empty operand entries.
    explicit gcValBinaryOp(cBase* owner);
    gcValBinaryOp& operator=(const gcValBinaryOp&) = default;

    // The record frame: block version 1 with the value record, the code and the two operand objects.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: the code's result; unknown codes evaluate only operand 0 and give 0.0.
    float Evaluate() const override;
};
