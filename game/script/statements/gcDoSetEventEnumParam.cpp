/*
 * Writes the key named by an entry selector into one of the running frame's entry parameters. Read
 * takes the index as it comes, so Evaluate checks its range on each run before writing.
 */
#include "game/script/statements/gcDoSetEventEnumParam.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionFrame.h"

SNOW_DEFINE_TYPE(gcDoSetEventEnumParam, gcAction, 340)

bool gcDoSetEventEnumParam::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<gcAction>(this, pool, 1, 2)) {
        return false;
    }
    entry.Read(block);
    // A version 1 block carries no index, so nIndex stays as it was: 0 in a newly made statement.
    if (block.GetVersion() >= 2) {
        block.Read(nIndex);
    }
    return block.Finish();
}

void gcDoSetEventEnumParam::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entry, flags, this, visit, context, mode);
}

void gcDoSetEventEnumParam::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoSetEventEnumParam::Evaluate() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (data == nullptr) {
        return 1.0f;
    }
    // Guards the array write below; an index of 2 or -1 leaves before the selector is asked for
    // its key.
    if (!gcExpressionFrame::InRange(nIndex, gcEventStackData::kNumEnumParams)) {
        return 0.0f;
    }
    data->enumParams[nIndex] = entry.GetKey();
    return 1.0f;
}
