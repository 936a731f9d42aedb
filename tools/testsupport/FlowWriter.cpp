/*
 * Wraps a timer selector and two bytes, start then reset, as a script action.
 */
#include "tools/testsupport/FlowWriter.h"

namespace snowtools {

ScriptObject TimerActivateObject(const ObjectSelectorData& timer, uint8_t start, uint8_t reset, uint32_t version)
{
    // Captures by copy, so the writer can outlive the arguments.
    return ScriptRecord(kTimerActivateTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteObjectSelector(w, timer);
        w.U8(start);
        w.U8(reset);
    });
}

} // namespace snowtools
