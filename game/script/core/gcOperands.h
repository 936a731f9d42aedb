#pragma once
// The operand list the operator values with a fixed number of operands share.

#include "core/containers/cBaseArray.h"
#include "core/files/cReadBlock.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

// The list holds count entries, or none when their table could not be had; an empty entry is null.

// Sizes operands to count and reads count operand objects into it; an object with no entry to go to
// is stepped over. An operand whose own record was refused stays as its read left it: the operator's
// record does not fail with it. An operand that runs past the block ends the reading there.
void gcReadOperands(cReadBlock& block, cMemPool* pool, cBase* holder, cBaseArrayT<gcValue*>& operands, int count);
// Visits each operand in order, held by holder.
void gcVisitOperands(const cBaseArrayT<gcValue*>& operands, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                     void* context, unsigned int mode);
// Operand i, or null when the entry is empty or out of range.
gcValue* gcGetOperand(const cBaseArrayT<gcValue*>& operands, int i);
// Deletes operand i and takes operand in its place; an index out of range deletes operand instead.
void gcSetOperand(cBaseArrayT<gcValue*>& operands, int i, gcValue* operand);
// The value of operand i (below count), 0.0 for an empty entry or a list with no entries. Inline: every
// operator value of every statement comes through here.
inline float gcEvaluateOperand(const cBaseArrayT<gcValue*>& operands, int i)
{
    // The entries are all there or, when their table could not be had, none is.
    cBase* const* entries = operands.GetData();
    const gcValue* operand = entries != nullptr ? static_cast<const gcValue*>(entries[i]) : nullptr;
    return operand != nullptr ? operand->Evaluate() : 0.0f;
}

// The frame of the operator values over kNumOperands operands: the record frame with the code, the owned
// operand entries, their accessors and their visit. Self reads its record, the code and operands through
// ReadCodeAndOperands after whatever precedes them.
template <class Self, int N> class gcValOperatorFrame : public gcRecordFrame<Self, gcValue>
{
public:
    static constexpr int kNumOperands = N;

    // Code op with kNumOperands empty operand entries.
    gcValOperatorFrame(cBase* owner, int op) : gcRecordFrame<Self, gcValue>(owner), m_nOp(op), m_operands(this)
    {
        m_operands.SetSize(kNumOperands);
    }

    // The record frame: the operands in order.
    void VisitFields(unsigned int flags, cBase::VisitFunc visit, void* context, unsigned int mode)
    {
        gcVisitOperands(m_operands, flags, this, visit, context, mode);
    }

    int GetOp() const { return m_nOp; }
    void SetOp(int op) { m_nOp = op; }
    gcValue* GetOperand(int i) const { return gcGetOperand(m_operands, i); }
    void SetOperand(int i, gcValue* operand) { gcSetOperand(m_operands, i, operand); }

protected:
    // The code, then the operand objects.
    void ReadCodeAndOperands(cReadBlock& block, cMemPool* pool)
    {
        block.Read(m_nOp);
        gcReadOperands(block, pool, this, m_operands, kNumOperands);
    }
    float Operand(int i) const { return gcEvaluateOperand(m_operands, i); }

    int m_nOp;
    cBaseArrayT<gcValue*> m_operands;
};
