/*
 * Makes script objects that query entities, relationships, points and navigation, plus a few
 * selectors and actions, for nesting in other script records. Apart from the field writer for
 * directions, the public functions write nothing when called: they return a ScriptObject that
 * writes its record once it is given a ChunkFileWriter. Most entity queries go through
 * EntityValue, which puts the entity selector first and then runs a callable for the remaining
 * fields. Relationship records share BeginRelationship instead, and the other records use
 * ScriptRecord directly or write their type id themselves.
 */
#include "tools/testsupport/EntityValueWriter.h"

namespace snowtools {

namespace {

// A value of typeId whose record is the entity selector, then what rest writes.
ScriptObject EntityValue(int32_t typeId, uint32_t version, ScriptBase base, const EntitySelectorData& entity,
                         ScriptObject rest = {})
{
    // Everything is captured by value because the record is written later, when the caller's
    // arguments may be gone. The lambdas below copy for the same reason. An empty rest is skipped,
    // so a query with no further fields needs no callable.
    return ScriptRecord(typeId, version, base, [=](ChunkFileWriter& w) {
        WriteEntitySelector(w, entity);
        if (rest) {
            rest(w);
        }
    });
}

ScriptObject Entry(const EntrySelectorData& entry)
{
    return [=](ChunkFileWriter& w) { WriteEntrySelector(w, entry); };
}

ScriptObject Reference(const RefData& ref)
{
    return [=](ChunkFileWriter& w) { WriteRef(w, ref); };
}

// The relationship records' common start: the outer block 1, the base block 2 with the entry selector.
void BeginRelationship(ChunkFileWriter& w, int32_t typeId, const EntrySelectorData& entry)
{
    // The outer object is left open on return, and only the base block is closed. The caller
    // writes its own block and then needs one more EndBlock for the object.
    w.BeginObject(typeId, 1);
    w.BeginBlock(2);
    WriteEntrySelector(w, entry);
    w.EndBlock();
}

} // namespace

ScriptObject EntityIsValidObject(const EntitySelectorData& entity, const TemplateSelectorData& entityTemplate,
                                 uint8_t testTemplate)
{
    // The template selector is written even when testTemplate is 0, so the record keeps the same
    // fields either way.
    return EntityValue(kEntityIsValidTypeId, 2, ScriptBase::kValue, entity, [=](ChunkFileWriter& w) {
        WriteTemplateSelector(w, entityTemplate);
        w.U8(testTemplate);
    });
}

ScriptObject EntityIsActiveObject(const EntitySelectorData& entity)
{
    return EntityValue(kEntityIsActiveTypeId, 1, ScriptBase::kValue, entity);
}

ScriptObject EntityIsLocallyControlledObject(const EntitySelectorData& entity)
{
    return EntityValue(kEntityIsLocallyControlledTypeId, 1, ScriptBase::kValue, entity);
}

ScriptObject EntityIsAttackingObject(const EntitySelectorData& entity, const EntrySelectorData& category,
                                     uint32_t flags)
{
    return EntityValue(kEntityIsAttackingTypeId, 1, ScriptBase::kValue, entity, [=](ChunkFileWriter& w) {
        WriteEntrySelector(w, category);
        w.U32(flags);
    });
}

ScriptObject EntityIsInFluidObject(const EntitySelectorData& entity, const std::string& node)
{
    return EntityValue(kEntityIsInFluidTypeId, 1, ScriptBase::kValue, entity,
                       [=](ChunkFileWriter& w) { w.Name(node); });
}

ScriptObject EntityPrimaryControllerObject(const EntitySelectorData& entity, int32_t choice)
{
    return EntityValue(kEntityPrimaryControllerTypeId, 1, ScriptBase::kValue, entity,
                       [=](ChunkFileWriter& w) { w.S32(choice); });
}

ScriptObject EntityHasAnimationObject(const EntitySelectorData& entity, const EntrySelectorData& animation)
{
    return EntityValue(kEntityHasAnimationTypeId, 2, ScriptBase::kValue, entity, Entry(animation));
}

ScriptObject EntityCurrAnimOffsetObject(const EntitySelectorData& entity)
{
    return EntityValue(kEntityCurrAnimOffsetTypeId, 1, ScriptBase::kValue, entity);
}

ScriptObject EntityVelocityObject(const EntitySelectorData& entity, int32_t form)
{
    return EntityValue(kEntityVelocityTypeId, 1, ScriptBase::kValue, entity, [=](ChunkFileWriter& w) { w.S32(form); });
}

ScriptObject EntityVariableObject(const EntitySelectorData& entity, const EntrySelectorData& variable)
{
    // Variables and time counters use the kLValue base, while the other entity queries here use
    // kValue. The base is part of how the record is written, so it must fit the type id.
    return EntityValue(kEntityVariableTypeId, 2, ScriptBase::kLValue, entity, Entry(variable));
}

ScriptObject EntityConstantObject(const EntitySelectorData& entity, const EntrySelectorData& constant)
{
    return EntityValue(kEntityConstantTypeId, 2, ScriptBase::kValue, entity, Entry(constant));
}

ScriptObject EntityTimeSinceObject(const EntitySelectorData& entity, const EntrySelectorData& counter)
{
    return EntityValue(kEntityTimeSinceTypeId, 2, ScriptBase::kLValue, entity, Entry(counter));
}

ScriptObject EntityHasTimeSinceObject(const EntitySelectorData& entity, const EntrySelectorData& counter)
{
    // Asking whether the counter exists is a plain value, unlike EntityTimeSinceObject, though
    // both take the same entry.
    return EntityValue(kEntityHasTimeSinceTypeId, 2, ScriptBase::kValue, entity, Entry(counter));
}

ScriptObject EntityHasVariablesObject(const EntitySelectorData& entity, const RefData& enumeration)
{
    // The whole enumeration is named by its reference, with no entry, so Reference is used in
    // place of Entry.
    return EntityValue(kEntityHasVariablesTypeId, 1, ScriptBase::kValue, entity, Reference(enumeration));
}

ScriptObject EntityHasConstantsObject(const EntitySelectorData& entity, const RefData& enumeration)
{
    return EntityValue(kEntityHasConstantsTypeId, 1, ScriptBase::kValue, entity, Reference(enumeration));
}

ScriptObject EntitySelectorObject(const EntitySelectorData& entity)
{
    // A selector is not a script value: its type id is followed directly by the selector record,
    // with no ScriptRecord start in between.
    return [=](ChunkFileWriter& w) {
        w.S32(kEntitySelectorTypeId);
        WriteEntitySelector(w, entity);
    };
}

ScriptObject TemplateSelectorObject(const TemplateSelectorData& entityTemplate)
{
    return [=](ChunkFileWriter& w) {
        w.S32(kTemplateSelectorTypeId);
        WriteTemplateSelector(w, entityTemplate);
    };
}

ScriptObject EntityRelationshipObject(const EntitySelectorData& entity, const EntrySelectorData& entry)
{
    return [=](ChunkFileWriter& w) {
        BeginRelationship(w, kEntityRelationshipTypeId, entry);
        // This block holds the selector in a short form, one byte per step, so only the low 8 bits
        // of primary, step1 and step2 are kept.
        w.BeginBlock(1);
        w.U8(static_cast<uint8_t>(entity.primary));
        w.U8(static_cast<uint8_t>(entity.step1));
        w.U8(static_cast<uint8_t>(entity.step2));
        WriteEntityRef(w, entity.entity);
        w.EndBlock();
        // Closes the object that BeginRelationship opened; the call before it closed the inner
        // block.
        w.EndBlock();
    };
}

ScriptObject EntityTemplateRelationshipObject(uint32_t primary, const EntityRef& entityTemplate,
                                              const EntrySelectorData& entry)
{
    return [=](ChunkFileWriter& w) {
        BeginRelationship(w, kEntityTemplateRelationshipTypeId, entry);
        w.BeginBlock(1);
        // Here primary is a full 32-bit word, not the byte used for the entity relationship.
        w.U32(primary);
        WriteEntityRef(w, entityTemplate);
        w.EndBlock();
        w.EndBlock();
    };
}

ScriptObject SetObjectRelationshipObject(ScriptObject relationship, ScriptObject object)
{
    // Both parts are complete objects with their own type ids. The relationship must come first,
    // as nothing else in the record tells the two apart.
    return ScriptRecord(kSetObjectRelationshipTypeId, 4, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, relationship);
        WriteScriptObject(w, object);
    });
}

ScriptObject ObjectForEachRelationshipObject(ScriptObject source, const EntrySelectorData& set,
                                             const std::vector<ScriptObject>& statements, uint32_t version)
{
    return ScriptRecord(kObjectForEachRelationshipTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, source);
        // Version 1 names only the enumeration, so the rest of set is lost there. From version 2
        // on the full entry selector is written.
        if (version >= 2) {
            WriteEntrySelector(w, set);
        } else {
            WriteRef(w, set.enumeration);
        }
        WriteStatementList(w, statements);
    });
}

ScriptObject PointValueObject(int32_t source, int32_t quantity, const ObjectSelectorData& point)
{
    // This value has no entity selector in front, so it goes to ScriptRecord directly and not
    // through EntityValue.
    return ScriptRecord(kPointValueTypeId, 1, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(source);
        w.S32(quantity);
        WriteObjectSelector(w, point);
    });
}

// Writes the fields alone, without type id or blocks around them, so the caller must have opened a
// record of the same version. A version 9 record ends at offsetAngle, version 10 adds the camera
// block, and version 11 adds sourceIndex after that block.
void WriteEntityDirectionFields(ChunkFileWriter& w, const EntityDirectionData& d, uint32_t version)
{
    w.S32(d.result);
    WriteEntitySelector(w, d.source);
    WriteEntitySelector(w, d.target);
    w.Name(d.sourceNode);
    w.Name(d.targetNode);
    WriteDesiredValue(w, d.targetIndex);
    w.S32(d.lead);
    WriteDesiredValue(w, d.speed);
    WriteDesiredValue(w, d.gravityScale);
    w.S32(d.targetKind);
    WriteObjectSelector(w, d.point);
    w.Bool(d.localFrame);
    WriteDesiredValue(w, d.offset);
    w.Bool(d.highArc);
    w.Bool(d.lobAdjust);
    w.S32(d.offsetKind);
    WriteDesiredValue(w, d.offsetAngle);
    if (version >= 10) {
        // The camera has a block of its own inside the record, with its own version 1 that does
        // not follow the record's version.
        w.BeginBlock(1);
        w.S32(d.cameraKind);
        WriteEntitySelector(w, d.cameraEntity);
        w.EndBlock();
    }
    if (version >= 11) {
        WriteDesiredValue(w, d.sourceIndex);
    }
}

ScriptObject EntityDirectionObject(const EntityDirectionData& d, uint32_t version)
{
    // The same version goes to the record start and to the field writer, which keeps the announced
    // version and the fields present in step.
    return ScriptRecord(kEntityDirectionTypeId, version, ScriptBase::kValue,
                        [=](ChunkFileWriter& w) { WriteEntityDirectionFields(w, d, version); });
}

ScriptObject EntityDistanceObject(const EntityDistanceData& d, uint32_t version)
{
    // EntityValue has already written d.source, so the callable starts with the target. The
    // version only reaches the record start: the fields are the same for every version passed.
    return EntityValue(kEntityDistanceTypeId, version, ScriptBase::kValue, d.source, [=](ChunkFileWriter& w) {
        WriteEntitySelector(w, d.target);
        WriteObjectSelector(w, d.point);
        w.S32(d.targetKind);
        w.Name(d.sourceNode);
        w.Name(d.targetNode);
        w.Bool(d.squared);
        w.S32(d.measure);
        w.Bool(d.modelFrame);
        WriteDesiredValue(w, d.sourceIndex);
        WriteDesiredValue(w, d.targetIndex);
    });
}

ScriptObject EntityPathDirectionObject(const EntitySelectorData& entity, int32_t result, int32_t parameter,
                                       int32_t reserved)
{
    return EntityValue(kEntityPathDirectionTypeId, 2, ScriptBase::kValue, entity, [=](ChunkFileWriter& w) {
        // The record order differs from the parameter order: reserved sits between result and
        // parameter. All three are 32-bit words, so a swap would still give a record of the right
        // length.
        w.S32(result);
        w.S32(reserved);
        w.S32(parameter);
    });
}

ScriptObject EntityPathDistanceObject(const EntitySelectorData& entity, int32_t measure, int32_t parameter,
                                      ScriptObject value, int32_t reserved)
{
    return EntityValue(kEntityPathDistanceTypeId, 1, ScriptBase::kValue, entity, [=](ChunkFileWriter& w) {
        // In this record reserved comes first, not second as in the path direction record.
        w.S32(reserved);
        w.S32(measure);
        w.S32(parameter);
        WriteDesiredValue(w, value);
    });
}

ScriptObject EntityScreenValueObject(const EntityScreenData& d, uint32_t version)
{
    // d.entity goes out through EntityValue, and the lambda keeps a copy of d for the rest. As
    // with the distance, version does not change which fields are written.
    return EntityValue(kEntityScreenValueTypeId, version, ScriptBase::kValue, d.entity, [d](ChunkFileWriter& w) {
        w.Name(d.node);
        w.BeginBlock(1);
        w.S32(d.cameraKind);
        WriteEntitySelector(w, d.cameraEntity);
        w.EndBlock();
        w.S32(d.quantity);
        w.S32(d.position);
        WriteDesiredValue(w, d.speed);
        // The reserved value holds a place between speed and height and must be written even when
        // unused, or height would be read from the wrong position.
        WriteDesiredValue(w, d.reserved);
        WriteDesiredValue(w, d.height);
    });
}

ScriptObject NavMeshDirectionObject(const NavMeshDirectionData& d, uint32_t version)
{
    return EntityValue(kNavMeshDirectionTypeId, version, ScriptBase::kValue, d.entity, [d](ChunkFileWriter& w) {
        // The goal is a complete script object with its own type id, such as one made by
        // EntitySelectorObject, and not a bare selector record.
        WriteScriptObject(w, d.goal);
        w.S32(d.iterations);
        w.U32(d.flags);
        w.Name(d.goalNode);
        w.S32(d.reportSlot);
    });
}

} // namespace snowtools
