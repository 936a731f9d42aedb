#pragma once
// A script operator with three operands: clamps, blends, ranges and choices.

#include "game/script/core/gcOperands.h"

// Combines operands x, y and z (0, 1 and 2) by a code stored in the data. The range test and the
// choice evaluate operands conditionally; other known codes evaluate x, y and z in order; unknown
// codes evaluate nothing. An empty operand entry evaluates as 0.0.
class gcValTrinaryOp : public gcValOperatorFrame<gcValTrinaryOp, 3>
{
    SNOW_TYPE(gcValTrinaryOp)
public:
    static constexpr unsigned int kVersion = 1;

    enum eFlags : unsigned int
    {
        kLowerExclusive = 0x1, // range test: x must be above y
        kUpperExclusive = 0x2, // range test: x must be below z
    };

    enum eOp : int
    {
        kClamp = 0,
        kLerp = 1,
        kInRange = 2,
        kAngleWithin = 3,
        kWrap = 4,
        kBlend = 5,
        kInverseLerp = 6,
        kAngleBlend = 7,
        kChoose = 8,
        kSmoothStep = 9,
        kSmoothLerp = 10,
    };

    // Flags 0, code 0, three empty operand entries.
    explicit gcValTrinaryOp(cBase* owner);
    gcValTrinaryOp& operator=(const gcValTrinaryOp&) = default;

    // The record frame: block version 1 with the value record, the flags, the code and the three operand objects.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: the code's result; 0.0 for unknown codes.
    float Evaluate() const override;

    unsigned int GetFlags() const { return m_nFlags; }
    void SetFlags(unsigned int flags) { m_nFlags = flags; }

private:
    unsigned int m_nFlags = 0;
};
