/*
 * Writes the script values that read an entity's controllers or sound frequency. Each record opens
 * an object with its type id and version, puts the shared value part first, then the entity
 * selector, then its own fields, and closes the block. The order is fixed, since the fields carry
 * no tags.
 */
#include "tools/testsupport/ControllerValueWriter.h"

#include "tools/testsupport/ScriptWriter.h"

namespace snowtools {

void WriteEntitySoundFrequency(ChunkFileWriter& w, const EntitySoundFrequencyData& d)
{
    w.BeginObject(kEntitySoundFrequencyTypeId, d.version);
    WriteLValueRecord(w);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.slot);
    // Later versions only append: version 1 ends after the slot, version 2 adds the volume, and
    // version 3 adds semitones and ramp too.
    if (d.version >= 2) {
        w.U8(d.volume);
    }
    if (d.version >= 3) {
        w.U8(d.semitones);
        w.U8(d.ramp);
    }
    w.EndBlock();
}

void WriteEntityControllerVariable(ChunkFileWriter& w, const EntityControllerVariableData& d)
{
    w.BeginObject(kEntityControllerVariableTypeId, d.version);
    WriteLValueRecord(w);
    WriteEntitySelector(w, d.entity);
    w.S32(d.code);
    w.EndBlock();
}

void WriteControllerVariable(ChunkFileWriter& w, const ControllerVariableData& d)
{
    w.BeginObject(d.typeId, d.version);
    WriteLValueRecord(w);
    WriteEntitySelector(w, d.entity);
    w.S32(d.code);
    w.EndBlock();
}

void WriteRigidBodyControllerVariable(ChunkFileWriter& w, const RigidBodyControllerVariableData& d)
{
    w.BeginObject(kRigidBodyControllerVariableTypeId, d.version);
    WriteLValueRecord(w);
    WriteEntitySelector(w, d.entity);
    w.S32(d.code);
    if (d.version >= 2) {
        w.Name(d.part);
    }
    w.EndBlock();
}

void WritePartialControllerValue(ChunkFileWriter& w, const PartialControllerValueData& d)
{
    w.BeginObject(d.typeId, d.version);
    // The type id picks both the opening record and the last field: the has-controller test ends
    // in one byte, any other type in a four-byte code.
    if (d.typeId == kHasPartialControllerTypeId) {
        WriteValueRecord(w);
    } else {
        WriteLValueRecord(w);
    }
    WriteEntitySelector(w, d.entity);
    WriteEntityEntry(w, d.category);
    if (d.typeId == kHasPartialControllerTypeId) {
        w.U8(d.activeOnly);
    } else {
        w.S32(d.code);
    }
    w.EndBlock();
}

} // namespace snowtools
