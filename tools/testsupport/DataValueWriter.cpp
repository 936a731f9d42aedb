/*
 * Builds the records of script values as deferred writers. Each object-returning function hands
 * ScriptRecord a type id, a version, a base and a lambda that writes the record's own fields.
 * Values that refer to a variable, an event variable or the state timer take the kLValue base, the
 * others kValue. The lambdas capture their arguments by copy, and nested objects are written from
 * inside the enclosing record's lambda. WriteFloatDefinitionBlock stands apart and writes to the
 * file at once.
 */
#include "tools/testsupport/DataValueWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

namespace {

// Common form of the values whose only field is one reference. The lambda holds its own copy of
// ref, so the caller's may be gone when the record is written.
ScriptObject Reference(int32_t typeId, uint32_t version, ScriptBase base, const RefData& ref)
{
    return ScriptRecord(typeId, version, base, [=](ChunkFileWriter& w) { WriteRef(w, ref); });
}

} // namespace

ScriptObject ValConstantObject(const RefData& constant, uint32_t version)
{
    return Reference(kValConstantTypeId, version, ScriptBase::kValue, constant);
}

ScriptObject ValVariableObject(const RefData& variable, uint32_t version)
{
    return Reference(kValVariableTypeId, version, ScriptBase::kLValue, variable);
}

ScriptObject ValExternalVariableObject(const RefData& variable, uint32_t version)
{
    return Reference(kValExternalVariableTypeId, version, ScriptBase::kLValue, variable);
}

ScriptObject ValEventVarObject(int32_t kind, int32_t index, uint32_t version)
{
    return ScriptRecord(kValEventVarTypeId, version, ScriptBase::kLValue, [=](ChunkFileWriter& w) {
        w.S32(kind);
        w.S32(index);
    });
}

ScriptObject ValEnumerationEntryObject(const EntrySelectorData& entry, uint32_t version)
{
    return ScriptRecord(kValEnumerationEntryTypeId, version, ScriptBase::kValue,
                        [=](ChunkFileWriter& w) { WriteEntrySelector(w, entry); });
}

ScriptObject ValRandomNumberObject(int32_t mode, bool integer, ScriptObject first, ScriptObject second,
                                   uint32_t version)
{
    // The bounds go through WriteDesiredValue, which nests each in a block; operands written with
    // WriteScriptObject elsewhere here have none.
    return ScriptRecord(kValRandomNumberTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(mode);
        w.U8(integer ? 1 : 0);
        WriteDesiredValue(w, first);
        WriteDesiredValue(w, second);
    });
}

ScriptObject ValStateTimerObject(uint32_t version)
{
    // The record has no fields of its own, so an empty field writer is passed.
    return ScriptRecord(kValStateTimerTypeId, version, ScriptBase::kLValue, {});
}

ScriptObject ValObjectIsValidObject(ScriptObject selector, uint32_t version)
{
    return ScriptRecord(kValObjectIsValidTypeId, version, ScriptBase::kValue,
                        [=](ChunkFileWriter& w) { WriteScriptObject(w, selector); });
}

ScriptObject ValObjectHasRelationObject(ScriptObject selector, const EntrySelectorData& entry, bool exact,
                                        uint32_t version)
{
    return ScriptRecord(kValObjectHasRelationTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, selector);
        WriteEntrySelector(w, entry);
        w.U8(exact ? 1 : 0);
    });
}

ScriptObject ValObjectHasCategoryObject(ScriptObject selector, const EntrySelectorData& entry, uint32_t version)
{
    return ScriptRecord(kValObjectHasCategoryTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, selector);
        WriteEntrySelector(w, entry);
    });
}

ScriptObject ValObjectCompareObject(ScriptObject first, ScriptObject second, uint32_t version)
{
    return ScriptRecord(kValObjectCompareTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, first);
        WriteScriptObject(w, second);
    });
}

ScriptObject ValStringCompareObject(ScriptObject first, ScriptObject second, bool ignoreCase, bool equality,
                                    uint32_t version)
{
    return ScriptRecord(kValStringCompareTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, first);
        WriteScriptObject(w, second);
        w.U8(ignoreCase ? 1 : 0);
        // Below version 2 the record ends after the case flag and equality is ignored: version 1
        // gives the same bytes for true and false.
        if (version >= 2) {
            w.U8(equality ? 1 : 0);
        }
    });
}

ScriptObject ValStringIndexObject(const RefData& table, uint32_t sub, uint32_t version)
{
    return ScriptRecord(kValStringIndexTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        WriteRef(w, table);
        w.U32(sub);
    });
}

// Writes no type id, only a block that is always of version 1, so a caller that needs a typed
// record must write the id first.
void WriteFloatDefinitionBlock(ChunkFileWriter& w, const std::string& name, float value)
{
    w.BeginBlock(1);
    WriteObjectPart(w, name);
    w.F32(value);
    w.EndBlock();
}

} // namespace snowtools
