#pragma once
// What the control-flow statements share about their owned value slots: reading one in place and
// evaluating one that data may have left empty.

#include "core/containers/cBaseArray.h"
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cBasePtr.h"
#include "game/script/core/gcValue.h"

namespace gcStatementSlots {

// Reads one polymorphic object into slot, made in the pool that holds the slot with owner: an
// object of the held class is read over, another replaces it, "none" empties the slot, and an
// object that is not a T is read in full and dropped. The read's result.
template <class T> bool Read(cReadBlock& block, cBase* owner, cBasePtrT<T>& slot)
{
    // Taken out first: the read may delete the old object, which the slot must not name then.
    T* object = slot;
    slot.Store(nullptr);
    const bool ok = block.ReadBase(cMemPool::GetPoolFromPtr(&slot), owner, object);
    slot.Store(object);
    return ok;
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

// Reads an array record whose count the block can hold; false, with nothing read after the count check,
// when it cannot or when the array finds no table for it. An element that fails its own read is no
// failure of the record.
template <class TPtr> bool ReadArray(cReadBlock& block, cBaseArrayT<TPtr>& array)
{
    cFile& file = block.GetFile();
    const unsigned int start = file.GetCurrentPos();
    unsigned int count = 0;
    if (!file.Read(count)) {
        return false;
    }
    file.SetCurrentPos(start);
    const unsigned int left = start + 4 <= block.GetEnd() ? block.GetEnd() - start - 4 : 0;
    if (count > left / 4) {
        return false;
    }
    return array.Read(block) || array.GetSize() == static_cast<int>(count);
}

// The value's result; a slot that data left empty counts as 0.0.
inline float Evaluate(const gcValue* value)
{
    return value != nullptr ? value->Evaluate() : 0.0f;
}

} // namespace gcStatementSlots
