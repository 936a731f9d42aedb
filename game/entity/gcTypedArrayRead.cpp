/*
 * Guards polymorphic reads by looking at a record's class id before any object is made.
 * gcReadTypedArray checks the count, sizes the array and sends each element through
 * gcReadTypedBase, which either skips the record or passes it to ReadBase.
 */
#include "game/entity/gcTypedArrayRead.h"

#include "core/containers/cBaseArray.h"
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cType.h"

bool gcReadTypedBase(cReadBlock& block, cMemPool* pool, cBase* owner, cBase*& slot, const cType* type)
{
    cFile& file = block.GetFile();
    const unsigned int start = file.GetCurrentPos();
    int id = -1;
    file.Read(id);
    // ReadBase reads the id itself, so the position must go back to the record's start.
    file.SetCurrentPos(start);
    const cType* named = id != -1 ? cType::FromId(id) : nullptr;
    if (id != -1 && (type == nullptr || named == nullptr || !named->IsDerivedFrom(type))) {
        block.SkipBase();
        delete slot;
        slot = nullptr;
        // A refused class counts as success, so one foreign element does not fail the array.
        return true;
    }
    return block.ReadBase(pool, owner, slot);
}

bool gcReadTypedArray(cReadBlock& block, cBaseArray& array, const cType* type)
{
    cFile& file = block.GetFile();
    unsigned int word = 0;
    if (!file.Read(word)) {
        return false;
    }
    // A count the block cannot hold is damage: it fails before anything is allocated.
    const unsigned int position = file.GetCurrentPos();
    // Each record takes at least its four-byte id: with 40 bytes left, a count of 10 passes and 11
    // fails. The bound also keeps the cast to int from going negative.
    if (position > block.GetEnd() || word > (block.GetEnd() - position) / 4) {
        return false;
    }
    const int n = static_cast<int>(word);
    if (!array.SetSize(n)) {
        return false;
    }
    cMemPool* pool = cMemPool::GetPoolFromPtr(&array);
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        if (!gcReadTypedBase(block, pool, array.GetOwner(), array.GetData()[i], type)) {
            // The loop goes on after a failure, so later elements are still read.
            ok = false;
        }
    }
    return ok;
}
