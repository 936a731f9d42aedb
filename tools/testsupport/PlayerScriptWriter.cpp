#include "tools/testsupport/PlayerScriptWriter.h"

namespace snowtools {

ScriptObject DoPlayerAssignControllerObject(int32_t op, ScriptObject a, ScriptObject b, uint32_t version)
{
    return ScriptRecord(kDoPlayerAssignControllerTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(op);
        WriteDesiredValue(w, a);
        WriteDesiredValue(w, b);
    });
}

ScriptObject DoPlayerSetEntityObject(ScriptObject player, const EntitySelectorData& entity, uint32_t version)
{
    return ScriptRecord(kDoPlayerSetEntityTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteDesiredValue(w, player);
        WriteEntitySelector(w, entity);
    });
}

ScriptObject DoPlayerSetViewportObject(ScriptObject player, ScriptObject viewport, uint32_t version)
{
    return ScriptRecord(kDoPlayerSetViewportTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteDesiredValue(w, player);
        WriteDesiredValue(w, viewport);
    });
}

ScriptObject DoPlayerWarpObject(uint32_t version)
{
    return ScriptRecord(kDoPlayerWarpTypeId, version, ScriptBase::kAction, {});
}

ScriptObject DoUserOpObject(int32_t op, ScriptObject user, uint32_t version)
{
    return ScriptRecord(kDoUserOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(op);
        WriteDesiredValue(w, user);
    });
}

ScriptObject ValUserStatusObject(int32_t status, ScriptObject user, uint32_t version)
{
    return ScriptRecord(kValUserStatusTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(status);
        WriteDesiredValue(w, user);
    });
}

ScriptObject ValKeyboardStateObject(int32_t state, int32_t key, uint32_t version)
{
    return ScriptRecord(kValKeyboardStateTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(state);
        w.S32(key);
    });
}

ScriptObject ValMouseStateObject(int32_t state, int32_t button, uint32_t version)
{
    return ScriptRecord(kValMouseStateTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(state);
        w.S32(button);
    });
}

} // namespace snowtools
