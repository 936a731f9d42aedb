/*
 * Builds the byte records of the messaging, controller, animation and attack statements from plain
 * data structs. The statement writers hand their fields in record order to
 * WriteEntityActionRecord, and a field whose form depends on the data or version goes in as a
 * callable that writes itself. WriteEventParams stands apart: it writes a complete object, and the
 * message writers embed it through ArgumentsAndParams. The two partial writers that borrow a full
 * statement's data struct first swap that struct's default version for their own.
 */
#include "tools/testsupport/EntityControlWriter.h"

#include "tools/testsupport/StateMachineWriter.h"

namespace snowtools {

namespace {

// The argument array of a message: a count, then each value as an object (none for an empty one).
void WriteArguments(ChunkFileWriter& w, const std::vector<ArgumentData>& arguments)
{
    // The count includes arguments that are not given, since each still takes a slot: three
    // arguments with the middle one empty give 3, value, none, value.
    w.U32(static_cast<uint32_t>(arguments.size()));
    for (const ArgumentData& argument : arguments) {
        if (argument.given) {
            WriteNumberValue(w, argument.value);
        } else {
            w.NoObject();
        }
    }
}

// The arguments and the description as one step of a message record.
auto ArgumentsAndParams(const EntityMessageData& d)
{
    // The step holds d by reference, so it must run while d is alive. Both message writers pass it
    // straight into the call that writes the record.
    return [&d](ChunkFileWriter& w) {
        WriteArguments(w, d.arguments);
        if (d.eventParams) {
            WriteEventParams(w, *d.eventParams);
        } else {
            w.NoObject();
        }
    };
}

} // namespace

void WriteEventParams(ChunkFileWriter& w, const EventParamsData& d)
{
    w.BeginObject(kEventParamsTypeId, 3);
    w.U32(static_cast<uint32_t>(d.objects.size()));
    for (const std::optional<EntitySelectorData>& object : d.objects) {
        if (object) {
            // A slot can hold an object or none, so the type id comes before the record.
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
    // EventParamsData has no field for the text value, but its slot must still be filled before
    // the block ends.
    w.NoObject();
    w.EndBlock();
}

void WriteEntitySendMessage(ChunkFileWriter& w, const EntityMessageData& d)
{
    // A 32-bit word from version 7 on; version 6 holds a byte.
    auto delivery = [&](ChunkFileWriter& out) {
        // The byte form keeps only zero or nonzero: a delivery of 2 is written as 1 in version 6.
        if (d.frame.version >= 7) {
            out.S32(d.delivery);
        } else {
            out.U8(d.delivery != 0 ? 1 : 0);
        }
    };
    WriteEntityActionRecord(w, kEntitySendMessageTypeId, d.frame, d.entity, d.message, ArgumentsAndParams(d),
                            d.stateMachine, delivery);
}

void WriteEntitySendPartialControllerMessage(ChunkFileWriter& w, EntityMessageData d)
{
    // 7 is the default of the shared struct and belongs to the full message, so it is read as "not
    // set". A caller's 6 stays 6, but 7 cannot be asked for. d is a copy, so the caller's frame
    // keeps its version.
    if (d.frame.version == 7) {
        d.frame.version = 3;
    }
    WriteEntityActionRecord(w, kEntitySendPartialControllerMessageTypeId, d.frame, d.entity, d.category, d.message,
                            ArgumentsAndParams(d));
}

void WriteEntityActivatePartialController(ChunkFileWriter& w, const EntityActivatePartialControllerData& d)
{
    WriteEntityActionRecord(w, kEntityActivatePartialControllerTypeId, d.frame, d.entity, d.switchOff, d.category);
}

void WriteEntitySetPrimaryController(ChunkFileWriter& w, const EntitySetPrimaryControllerData& d)
{
    WriteEntityActionRecord(w, kEntitySetPrimaryControllerTypeId, d.frame, d.entity, d.index, d.restore, d.applyNow);
}

void WriteEntityPlayAnimation(ChunkFileWriter& w, const EntityAnimationData& d)
{
    WriteEntityActionRecord(w, kEntityPlayAnimationTypeId, d.frame, d.entity, d.animation, d.useCustom, d.custom,
                            d.start, Since(d.frame, 6, d.blend));
}

void WriteEntityPlayPartialBodyAnimation(ChunkFileWriter& w, EntityAnimationData d)
{
    // As with the partial message, the shared default 6 turns into this statement's own 4, on a
    // local copy.
    if (d.frame.version == 6) {
        d.frame.version = 4;
    }
    WriteEntityActionRecord(w, kEntityPlayPartialBodyAnimationTypeId, d.frame, d.entity, d.category, d.animation,
                            d.useCustom, d.custom);
}

void WriteEntityAttack(ChunkFileWriter& w, const EntityAttackData& d)
{
    WriteEntityActionRecord(w, kEntityAttackTypeId, d.frame, d.entity, d.chainSlot, d.attack, d.mode,
                            Since(d.frame, 4, d.useCustom, d.custom));
}

// The partial form has the category after the mode.
void WriteEntityPartialBodyAttack(ChunkFileWriter& w, const EntityAttackData& d)
{
    // The category comes before the versioned fields, so it is present in version 3 too.
    WriteEntityActionRecord(w, kEntityPartialBodyAttackTypeId, d.frame, d.entity, d.chainSlot, d.attack, d.mode,
                            d.category, Since(d.frame, 4, d.useCustom, d.custom));
}

} // namespace snowtools
