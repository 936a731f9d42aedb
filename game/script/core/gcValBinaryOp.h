#pragma once
// A script operator with two operands: logic, comparisons, arithmetic and angles.

#include "core/containers/cBaseArray.h"
#include "game/script/core/gcValue.h"

// Combines operands 0 and 1 by a code stored in the data. Operand 0 is always evaluated; operand 1
// only where the code needs it (the logical codes short-circuit). An empty operand entry evaluates
// as 0.0.
class gcValBinaryOp : public gcValue
{
    SNOW_TYPE(gcValBinaryOp)
public:
    static constexpr int kNumOperands = 2;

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
    // Deletes the operands.
    ~gcValBinaryOp() override;

    // cBase: block version 1 with the value record, the code and the two operand objects.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the operands in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the code and deep copies of the operands.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the code's result; unknown codes evaluate only operand 0 and give 0.0.
    float Evaluate() const override;

    int GetOp() const { return m_nOp; }
    void SetOp(int op) { m_nOp = op; }
    // Operand i, or null when the entry is empty.
    gcValue* GetOperand(int i) const;
    // Deletes operand i and takes operand (built by code) in its place.
    void SetOperand(int i, gcValue* operand);

private:
    float Operand(int i) const;

    int m_nOp;
    // Always two entries, or none when their table could not be had.
    cBaseArrayT<gcValue*> m_operands;
};
