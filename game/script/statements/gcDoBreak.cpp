/*
 * Ends a loop by marking the running event's frame; Evaluate only sets the flag, and the code that
 * runs the frame acts on it.
 */
#include "game/script/statements/gcDoBreak.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcEvent.h"

SNOW_DEFINE_TYPE(gcDoBreak, gcAction, 245)

bool gcDoBreak::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcAction>(this, pool, 1) && block.Finish();
}

void gcDoBreak::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoBreak::Evaluate() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (data == nullptr) {
        return 0.0f;
    }
    // Other flags of the frame stay set.
    data->nFlags |= gcEventStackData::kBreak;
    return 1.0f;
}
