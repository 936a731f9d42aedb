/*
 * Turns loading statements and the loading-state value into script objects. Each function passes
 * its type id, version and base kind to ScriptRecord, with a lambda that writes the record's own
 * fields. The lambdas capture their data by copy, so they do not depend on the caller's struct
 * staying alive.
 */
#include "tools/testsupport/LoadingWriter.h"

namespace snowtools {

namespace {

void WriteValue(ChunkFileWriter& w, const ScriptObject& value)
{
    WriteDesiredValue(w, value);
}

} // namespace

ScriptObject LoadMapObject(const LoadMapData& d)
{
    return ScriptRecord(kLoadMapTypeId, d.version, ScriptBase::kAction, [d](ChunkFileWriter& w) {
        w.U8(d.mapByIndex ? 1 : 0);
        WriteValue(w, d.mapIndex);
        w.Guid(d.map.first, d.map.second);
        w.U8(d.loadingScreenByIndex ? 1 : 0);
        WriteValue(w, d.loadingScreenIndex);
        w.Guid(d.loadingScreen.first, d.loadingScreen.second);
        w.S32(d.operation);
        // The newer field comes first: version 8 writes group then index, version 7 only the
        // index.
        if (d.version >= 8) {
            WriteValue(w, d.group);
        }
        if (d.version >= 7) {
            WriteValue(w, d.index);
        }
    });
}

ScriptObject LoadRegionSetObject(const LoadRegionSetData& d)
{
    return ScriptRecord(kLoadRegionSetTypeId, d.version, ScriptBase::kAction, [d](ChunkFileWriter& w) {
        w.U32(d.id);
        // From version 4 both values stand between the id and the event lists, not at the end.
        if (d.version >= 4) {
            WriteValue(w, d.group);
            WriteValue(w, d.index);
        }
        WriteEventBlock(w, d.preLoad);
        WriteEventBlock(w, d.postLoad);
        w.U8(d.blocking ? 1 : 0);
        if (d.version >= 5) {
            w.U8(d.byIndex ? 1 : 0);
        }
    });
}

ScriptObject ObjectLoadObject(const ObjectLoadData& d)
{
    return ScriptRecord(kObjectLoadTypeId, d.version, ScriptBase::kAction, [d](ChunkFileWriter& w) {
        w.S32(d.operation);
        WriteRef(w, d.table);
        WriteValue(w, d.row);
        WriteValue(w, d.column);
        // Version 2 ends with the group; version 3 adds the entity selector after it.
        if (d.version >= 2) {
            WriteValue(w, d.group);
        }
        if (d.version >= 3) {
            WriteEntitySelector(w, d.entity);
        }
    });
}

ScriptObject MapLoadingObject(int32_t mode, bool flag, uint32_t version)
{
    // The version is passed on but does not change the fields: mode and flag are written for every
    // version.
    return ScriptRecord(kMapLoadingTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(mode);
        w.U8(flag ? 1 : 0);
    });
}

} // namespace snowtools
