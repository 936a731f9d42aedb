#pragma once
// The operand list the operator values with a fixed number of operands share.

#include "core/containers/cBaseArray.h"
#include "game/script/core/gcValue.h"

class cReadBlock;

// The list holds count entries, or none when their table could not be had; an empty entry is null.

// Sizes operands to count and reads count operand objects into it; an object with no entry to go to
// is stepped over. False when any of them did not read.
bool gcReadOperands(cReadBlock& block, cMemPool* pool, cBase* holder, cBaseArrayT<gcValue*>& operands, int count);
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
