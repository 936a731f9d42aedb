#pragma once
// A script operator with three operands: clamps, blends, ranges and choices.

#include "core/containers/cBaseArray.h"
#include "game/script/core/gcValue.h"

// Combines operands x, y and z (0, 1 and 2) by a code stored in the data. The range test and the
// choice evaluate operands conditionally; other known codes evaluate x, y and z in order; unknown
// codes evaluate nothing. An empty operand entry evaluates as 0.0.
class gcValTrinaryOp : public gcValue
{
    SNOW_TYPE(gcValTrinaryOp)
public:
    static constexpr int kNumOperands = 3;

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
    // Deletes the operands.
    ~gcValTrinaryOp() override;

    // cBase: block version 1 with the value record, the flags, the code and the three operand objects.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the operands in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: flags, code and deep copies of the operands.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the code's result; 0.0 for unknown codes.
    float Evaluate() const override;

    unsigned int GetFlags() const { return m_nFlags; }
    void SetFlags(unsigned int flags) { m_nFlags = flags; }
    int GetOp() const { return m_nOp; }
    void SetOp(int op) { m_nOp = op; }
    // Operand i, or null when the entry is empty.
    gcValue* GetOperand(int i) const;
    // Deletes operand i and takes operand (built by code) in its place.
    void SetOperand(int i, gcValue* operand);

private:
    float Operand(int i) const;

    unsigned int m_nFlags;
    int m_nOp;
    // Always three entries, or none when their table could not be had.
    cBaseArrayT<gcValue*> m_operands;
};
