#include "game/script/core/gcValBinaryOp.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcOperatorMath.h"

#include <cmath>

SNOW_DEFINE_TYPE(gcValBinaryOp, gcValue, 111)

using namespace gcOperatorMath;

gcValBinaryOp::gcValBinaryOp(cBase* owner) : gcValue(owner), m_nOp(kAnd), m_operands(this)
{
    m_operands.SetSize(kNumOperands);
}

gcValBinaryOp::~gcValBinaryOp() = default;

bool gcValBinaryOp::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcValue::Read(file, pool)) {
        block.Skip();
        return false;
    }
    block.Read(m_nOp);
    m_operands.SetSize(kNumOperands);
    bool ok = true;
    for (int i = 0; i < kNumOperands; ++i) {
        if (i < m_operands.GetSize()) {
            ok = block.ReadBase(pool, this, m_operands[i]) && ok;
        } else {
            // No room for the entries: step over the object to stay in step.
            block.SkipBase();
            ok = false;
        }
    }
    return ok;
}

void gcValBinaryOp::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                    unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    for (int i = 0; i < m_operands.GetSize(); ++i) {
        gcVisitChild(m_operands[i], flags, this, visit, context, mode);
    }
}

void gcValBinaryOp::AssignCopy(const cBase* source)
{
    const gcValBinaryOp& other = *static_cast<const gcValBinaryOp*>(source);
    gcValue::operator=(other);
    m_nOp = other.m_nOp;
    m_operands = other.m_operands;
}

gcValue* gcValBinaryOp::GetOperand(int i) const
{
    return i >= 0 && i < m_operands.GetSize() ? m_operands[i] : nullptr;
}

void gcValBinaryOp::SetOperand(int i, gcValue* operand)
{
    if (i < 0 || i >= m_operands.GetSize()) {
        delete operand;
        return;
    }
    delete m_operands[i];
    m_operands[i] = operand;
}

float gcValBinaryOp::Operand(int i) const
{
    // The entries are all there or, when their table could not be had, none is.
    cBase* const* entries = m_operands.GetData();
    const gcValue* operand = entries != nullptr ? static_cast<const gcValue*>(entries[i]) : nullptr;
    return operand != nullptr ? operand->Evaluate() : 0.0f;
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
        return AngleFromTo(a, Operand(1));
    default:
        return 0.0f;
    }
}
