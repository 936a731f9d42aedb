/*
 * Builds script objects for media and console statements and values. Each function hands
 * ScriptRecord a type id, a version, a base kind and a lambda that writes the fields in stored
 * order. The lambdas capture copies, so a returned object does not depend on the caller's data
 * staying alive. Where a layout varies by version, the tests sit inside the lambda, and the caller
 * must pass the version whose layout it wants.
 */
#include "tools/testsupport/MediaConsoleWriter.h"

namespace snowtools {

ScriptObject PlayCinematicObject(const PlayCinematicData& d, uint32_t version)
{
    return ScriptRecord(kPlayCinematicTypeId, version, ScriptBase::kAction, [d, version](ChunkFileWriter& w) {
        w.S32(d.operation);
        WriteRef(w, d.cinematic);
        if (version >= 3) {
            WriteRef(w, d.externalCinematic);
        }
        w.Guid(d.streamedHigh, d.streamedLow);
        WriteScriptObject(w, d.initiator);
        WriteObjectArray(w, d.params);
        // The version 5 field comes ahead of the version 4 field, so a newer record is not simply
        // an older one with more at its end. Version 4 goes from the parameters straight to
        // configEntry, and version 3 ends with the parameters.
        if (version >= 5) {
            WriteDesiredValue(w, d.configGroup);
        }
        if (version >= 4) {
            WriteDesiredValue(w, d.configEntry);
        }
    });
}

ScriptObject PlayMovieObject(const PlayMovieData& d, uint32_t version)
{
    return ScriptRecord(kPlayMovieTypeId, version, ScriptBase::kAction, [d, version](ChunkFileWriter& w) {
        w.Name(d.name);
        w.Bool(d.skippable);
        // Version 1 stops after the name and the skippable flag.
        if (version >= 2) {
            w.S32(d.mode);
            WriteRef(w, d.cinematic);
            WriteRef(w, d.externalCinematic);
            w.Guid(d.streamedHigh, d.streamedLow);
            WriteScriptObject(w, d.initiator);
            WriteDesiredValue(w, d.param);
        }
        // As in the cinematic record, the newer field comes first: version 4 writes configGroup,
        // configEntry, text, and version 3 only the last two.
        if (version >= 4) {
            WriteDesiredValue(w, d.configGroup);
        }
        if (version >= 3) {
            WriteDesiredValue(w, d.configEntry);
            WriteScriptObject(w, d.text);
        }
    });
}

ScriptObject Play2dSoundObject(const Play2dSoundData& d, uint32_t version)
{
    return ScriptRecord(kPlay2dSoundTypeId, version, ScriptBase::kAction, [d, version](ChunkFileWriter& w) {
        w.S32(d.operation);
        // The sound selector's own record: the selector base (no relationship), then kind and handle.
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.NoObject();
        w.EndBlock();
        w.BeginBlock(3);
        w.S32(d.primary);
        WriteRef(w, d.sound);
        w.EndBlock();
        w.EndBlock();
        WriteDesiredValue(w, d.fade);
        w.S32(d.group);
        if (version >= 9) {
            WriteDesiredValue(w, d.pitch);
        }
    });
}

ScriptObject ConsoleOpObject(const ConsoleOpData& d, uint32_t version)
{
    return ScriptRecord(kConsoleOpTypeId, version, ScriptBase::kAction, [d, version](ChunkFileWriter& w) {
        w.S32(d.operation);
        if (version >= 2) {
            WriteDesiredValue(w, d.a);
        }
        if (version >= 5) {
            w.S32(d.second);
            WriteDesiredValue(w, d.b);
            WriteScriptObject(w, d.c);
            WriteScriptObject(w, d.d);
        }
        // These bytes are written whenever they are given, whatever the version, and they stay
        // inside the record as its last field.
        if (!d.trailing.empty()) {
            w.Bytes(d.trailing.data(), d.trailing.size());
        }
    });
}

// The stored order differs from the parameter order: second goes ahead of a. Version 1 holds the
// query alone and drops the other arguments.
ScriptObject ConsoleInfoObject(int32_t query, ScriptObject a, uint32_t version, int32_t second, ScriptObject b)
{
    return ScriptRecord(kConsoleInfoTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(query);
        if (version >= 2) {
            w.S32(second);
            WriteDesiredValue(w, a);
            WriteScriptObject(w, b);
        }
    });
}

ScriptObject DriveStatusObject(int32_t status)
{
    return ScriptRecord(kDriveStatusTypeId, 1, ScriptBase::kValue, [=](ChunkFileWriter& w) { w.S32(status); });
}

// The version goes only into the record's head; the same four fields are written for any version,
// with index second although it is the last parameter.
ScriptObject WiiSnapshotObject(int32_t operation, ScriptObject a, ScriptObject text, uint32_t version, int32_t index)
{
    return ScriptRecord(kWiiSnapshotTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(operation);
        w.S32(index);
        WriteDesiredValue(w, a);
        WriteScriptObject(w, text);
    });
}

} // namespace snowtools
