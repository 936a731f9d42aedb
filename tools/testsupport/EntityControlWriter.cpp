#include "tools/testsupport/EntityControlWriter.h"

#include "tools/testsupport/StateMachineWriter.h"

namespace snowtools {

namespace {

// The argument array of a message: a count, then each value as an object (none for an empty one).
void WriteArguments(ChunkFileWriter& w, const std::vector<ArgumentData>& arguments)
{
    w.U32(static_cast<uint32_t>(arguments.size()));
    for (const ArgumentData& argument : arguments) {
        if (argument.given) {
            WriteNumberValue(w, argument.value);
        } else {
            w.NoObject();
        }
    }
}

void WriteArgumentsAndParams(ChunkFileWriter& w, const EntityMessageData& d)
{
    WriteArguments(w, d.arguments);
    if (d.eventParams) {
        WriteEventParams(w, *d.eventParams);
    } else {
        w.NoObject();
    }
}

} // namespace

void WriteEventParams(ChunkFileWriter& w, const EventParamsData& d)
{
    w.BeginObject(kEventParamsTypeId, 3);
    w.U32(static_cast<uint32_t>(d.objects.size()));
    for (const std::optional<EntitySelectorData>& object : d.objects) {
        if (object) {
            w.S32(kEntitySelectorTypeId);
            WriteEntitySelector(w, *object);
        } else {
            w.NoObject();
        }
    }
    w.U32(static_cast<uint32_t>(d.entries.size()));
    for (const std::optional<EntityEntryData>& entry : d.entries) {
        if (entry) {
            w.S32(kEntrySelectorTypeId);
            WriteEntityEntry(w, *entry);
        } else {
            w.NoObject();
        }
    }
    w.NoObject();
    w.EndBlock();
}

void WriteEntitySendMessage(ChunkFileWriter& w, const EntityMessageData& d)
{
    BeginActionRecord(w, kEntitySendMessageTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteEntityEntry(w, d.message);
    WriteArgumentsAndParams(w, d);
    w.S32(d.stateMachine);
    if (d.frame.version >= 7) {
        w.S32(d.delivery);
    } else {
        w.U8(d.delivery != 0 ? 1 : 0);
    }
    w.EndBlock();
}

void WriteEntitySendPartialControllerMessage(ChunkFileWriter& w, EntityMessageData d)
{
    if (d.frame.version == 7) {
        d.frame.version = 3;
    }
    BeginActionRecord(w, kEntitySendPartialControllerMessageTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteEntityEntry(w, d.category);
    WriteEntityEntry(w, d.message);
    WriteArgumentsAndParams(w, d);
    w.EndBlock();
}

void WriteEntityActivatePartialController(ChunkFileWriter& w, const EntityActivatePartialControllerData& d)
{
    BeginActionRecord(w, kEntityActivatePartialControllerTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    w.S32(d.switchOff);
    WriteEntityEntry(w, d.category);
    w.EndBlock();
}

void WriteEntitySetPrimaryController(ChunkFileWriter& w, const EntitySetPrimaryControllerData& d)
{
    BeginActionRecord(w, kEntitySetPrimaryControllerTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.index);
    w.U8(d.restore);
    w.U8(d.applyNow);
    w.EndBlock();
}

void WriteEntityPlayAnimation(ChunkFileWriter& w, const EntityAnimationData& d)
{
    BeginActionRecord(w, kEntityPlayAnimationTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteEntityEntry(w, d.animation);
    w.S32(d.useCustom);
    WriteObjectSelector(w, d.custom);
    WriteArgument(w, d.start);
    if (d.frame.version >= 6) {
        WriteArgument(w, d.blend);
    }
    w.EndBlock();
}

void WriteEntityPlayPartialBodyAnimation(ChunkFileWriter& w, EntityAnimationData d)
{
    if (d.frame.version == 6) {
        d.frame.version = 4;
    }
    BeginActionRecord(w, kEntityPlayPartialBodyAnimationTypeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteEntityEntry(w, d.category);
    WriteEntityEntry(w, d.animation);
    w.S32(d.useCustom);
    WriteObjectSelector(w, d.custom);
    w.EndBlock();
}

namespace {

void WriteAttack(ChunkFileWriter& w, int32_t typeId, const EntityAttackData& d, bool partial)
{
    BeginActionRecord(w, typeId, d.frame);
    WriteEntitySelector(w, d.entity);
    WriteArgument(w, d.chainSlot);
    WriteEntityEntry(w, d.attack);
    w.S32(d.mode);
    if (partial) {
        WriteEntityEntry(w, d.category);
    }
    if (d.frame.version >= 4) {
        w.S32(d.useCustom);
        WriteObjectSelector(w, d.custom);
    }
    w.EndBlock();
}

} // namespace

void WriteEntityAttack(ChunkFileWriter& w, const EntityAttackData& d)
{
    WriteAttack(w, kEntityAttackTypeId, d, false);
}

void WriteEntityPartialBodyAttack(ChunkFileWriter& w, const EntityAttackData& d)
{
    WriteAttack(w, kEntityPartialBodyAttackTypeId, d, true);
}

} // namespace snowtools
