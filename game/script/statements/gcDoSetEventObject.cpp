/*
 * Puts a selected object into one of the running frame's object slots. One statement holds a
 * single selector, the other an array of selectors and an index value that picks one at run time.
 * Both get the frame through SlotData, whose null answer covers a missing frame and a bad slot
 * number alike and makes them return 0.0. Slot numbers are checked there, at evaluation, and not
 * when they are read.
 */
#include "game/script/statements/gcDoSetEventObject.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionFrame.h"

SNOW_DEFINE_TYPE(gcDoSetEventObject, gcAction, 246)
SNOW_DEFINE_TYPE(gcDoSetEventObjectArray, gcAction, 509)

namespace {

// The running frame's stack data when slot is one of its object slots; else null.
gcEventStackData* SlotData(int slot)
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    return data != nullptr && gcExpressionFrame::InRange(slot, gcEventStackData::kNumObjects) ? data : nullptr;
}

} // namespace

bool gcDoSetEventObject::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    if (!block.CheckVersion<gcAction>(this, pool, 4)) {
        return false;
    }
    block.Read(nSlot);
    gcExpressionFrame::ReadSlot(block, pObject);
    return block.Finish();
}

void gcDoSetEventObject::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(pObject), flags, this, visit, context, mode);
}

void gcDoSetEventObject::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoSetEventObject::Evaluate() const
{
    gcEventStackData* data = SlotData(nSlot);
    if (data == nullptr) {
        return 0.0f;
    }
    const gcDesiredObject* selector = pObject;
    // A missing selector clears the slot and still gives 1.0: the result says that the slot was
    // written, not that an object was found.
    data->pObjects[nSlot] = selector != nullptr ? selector->GetObject(false) : nullptr;
    return 1.0f;
}

bool gcDoSetEventObjectArray::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    block.Read(nSlot);
    // A refused array leaves the index value unread, though nSlot already holds the new number.
    // Skipping the block keeps the file in place for the next record.
    if (!gcExpressionFrame::ReadArray(block, objects)) {
        block.Skip();
        return false;
    }
    index.Read(block);
    return block.Finish();
}

void gcDoSetEventObjectArray::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < objects.GetSize(); ++i) {
        gcVisitChild(objects[i], flags, this, visit, context, mode);
    }
    index.VisitReferences(flags, this, visit, context, mode);
}

void gcDoSetEventObjectArray::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoSetEventObjectArray::Evaluate() const
{
    // The index is evaluated before the slot is checked, so its expression runs even when nothing
    // can be stored. With three selectors, 0 to 2 go on, while 3 or -1 gives 0.0 and the slot
    // keeps its object.
    const int i = gcExpressionFrame::EvaluateInt(index.Get());
    if (!gcExpressionFrame::InRange(i, objects.GetSize())) {
        return 0.0f;
    }
    gcEventStackData* data = SlotData(nSlot);
    if (data == nullptr) {
        return 0.0f;
    }
    // An array element may be null; like a missing single selector, it clears the slot and counts
    // as stored.
    const gcDesiredObject* selector = objects[i];
    data->pObjects[nSlot] = selector != nullptr ? selector->GetObject(false) : nullptr;
    return 1.0f;
}
