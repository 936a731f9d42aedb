#pragma once
// What the control-flow statements share about their owned value slots: reading one in place and
// evaluating one that data may have left empty.

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cBasePtr.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcValue.h"

namespace gcStatementSlots {

// Reads one polymorphic object into slot (gcExpressionFrame::ReadSlot); owner is the slot's own,
// which the frame takes from the slot.
template <class T> bool Read(cReadBlock& block, [[maybe_unused]] cBase* owner, cBasePtrT<T>& slot)
{
    return gcExpressionFrame::ReadSlot(block, slot);
}

// The same for slot i of a fixed-size array of values; an array without that slot (its table could
// not be had) reads the object and drops it, to stay in step.
template <class Array> bool ReadElement(cReadBlock& block, cBase* owner, Array& array, int i)
{
    gcValue* object = i < array.GetSize() ? array[i] : nullptr;
    if (i < array.GetSize()) {
        array[i] = nullptr;
    }
    const bool ok = block.ReadBase(cMemPool::GetPoolFromPtr(&array), owner, object);
    if (i < array.GetSize()) {
        array[i] = object;
    } else {
        delete object;
    }
    return ok;
}

// The value's result; a slot that data left empty counts as 0.0.
inline float Evaluate(const gcValue* value)
{
    return gcExpressionFrame::Evaluate(value);
}

} // namespace gcStatementSlots
