#include "tools/testsupport/ShowDialogWriter.h"

#include "tools/testsupport/CameraActionWriter.h"
#include "tools/testsupport/EntityActionWriter.h"

namespace snowtools {

ScriptObject ShowDialogObject(const ShowDialogData& d)
{
    return ScriptRecord(kShowDialogTypeId, d.version, ScriptBase::kAction, [d](ChunkFileWriter& w) {
        WriteCameraSelector(w, {});
        WriteObjectSelector(w, {d.dialogPrimary, {}, 1});
        w.U32(d.flags);
        w.U32(d.kind);
        WriteDesiredValue(w, NumberObject(0.5f));
        WriteEntityRef(w, {});
        for (float f : {-10.0f, 0.0f, 10.0f, 20.0f}) {
            w.F32(f);
        }
        WriteDesiredValue(w, NumberObject(1.0f));
        WriteDesiredValue(w, NumberObject(2.0f));
        WriteDesiredValue(w, {});
        for (int i = 0; i < 2; ++i) {
            if (d.events) {
                w.S32(kEventTypeId);
                WriteEventBlock(w, {LogObject("event")});
            } else {
                w.NoObject();
            }
        }
        w.NoObject();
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
