/*
 * Builds a show-dialog statement as a script object that writes its record when invoked. The data
 * is first captured, then written in one fixed sequence of selectors, values, event slots and
 * object slots. The version decides which trailing fields exist.
 */
#include "tools/testsupport/ShowDialogWriter.h"

#include "tools/testsupport/CameraActionWriter.h"
#include "tools/testsupport/EntityActionWriter.h"

namespace snowtools {

ScriptObject ShowDialogObject(const ShowDialogData& d)
{
    // Captures d by value, so the returned object stays valid after the caller's data is gone.
    return ScriptRecord(kShowDialogTypeId, d.version, ScriptBase::kAction, [d](ChunkFileWriter& w) {
        WriteCameraSelector(w, {});
        WriteObjectSelector(w, {d.dialogPrimary, d.dialog, 1});
        w.U32(d.flags);
        w.U32(d.kind);
        WriteDesiredValue(w, NumberObject(d.duration));
        WriteEntityRef(w, d.fadeMaterial);
        for (float f : d.slide) {
            w.F32(f);
        }
        WriteDesiredValue(w, NumberObject(1.0f));
        WriteDesiredValue(w, NumberObject(2.0f));
        WriteDesiredValue(w, {});
        for (const std::vector<ScriptObject>* statements : {&d.shown, &d.hidden}) {
            // The replacement applies only to the first pass, and it wins even when events is
            // false.
            if (statements == &d.shown && d.shownSlot) {
                WriteScriptObject(w, d.shownSlot);
            } else if (d.events) {
                w.S32(kEventTypeId);
                WriteEventBlock(w, statements->empty() ? std::vector<ScriptObject>{LogObject("event")} : *statements);
            } else {
                w.NoObject();
            }
        }
        WriteScriptObject(w, d.firstObject);
        // Version 12 has both this empty slot and the result fields, versions 10 and 11 only the
        // result fields, and earlier versions neither.
        if (d.version >= 12) {
            w.NoObject();
        }
        if (d.version >= 10) {
            w.Bool(d.store);
            w.U32(d.slot);
        }
    });
}

} // namespace snowtools
