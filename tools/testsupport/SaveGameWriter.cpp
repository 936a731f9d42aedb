/*
 * Builds the save-game and game-setting records as deferred writers. Each function captures its
 * arguments by value, so nothing is written until the returned object is called with a writer;
 * ScriptRecord then adds the type id, block and base record around the fields.
 */
#include "tools/testsupport/SaveGameWriter.h"

namespace snowtools {

ScriptObject DoSaveGameOpObject(int32_t op, ScriptObject a, ScriptObject b, ScriptObject c, ScriptObject d,
                                uint32_t version)
{
    return ScriptRecord(kDoSaveGameOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(op);
        WriteDesiredValue(w, a);
        WriteDesiredValue(w, b);
        WriteDesiredValue(w, c);
        // Below version 6 a given d is dropped silently.
        if (version >= 6) {
            WriteDesiredValue(w, d);
        }
    });
}

ScriptObject ValSaveGameObject(int32_t query, ScriptObject a, ScriptObject b, ScriptObject text, uint32_t version)
{
    return ScriptRecord(kValSaveGameTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(query);
        WriteDesiredValue(w, a);
        WriteDesiredValue(w, b);
        // Unlike a and b, the text has no block of its own around it.
        WriteScriptObject(w, text);
    });
}

ScriptObject ValMemCardStatusObject(int32_t query, int32_t code, uint32_t version)
{
    return ScriptRecord(kValMemCardStatusTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(query);
        w.S32(code);
    });
}

ScriptObject ValGameSettingObject(int32_t setting, ScriptObject profile, const EntrySelectorData& entry, int32_t fader,
                                  uint32_t version)
{
    return ScriptRecord(kValGameSettingTypeId, version, ScriptBase::kLValue, [=](ChunkFileWriter& w) {
        // The profile comes before the setting in the record, the reverse of the parameter order.
        WriteDesiredValue(w, profile);
        w.S32(setting);
        WriteEntrySelector(w, entry);
        w.S32(fader);
    });
}

} // namespace snowtools
