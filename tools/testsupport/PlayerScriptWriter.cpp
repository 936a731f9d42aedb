/*
 * Builds script records for player, user and input statements and values. Each function hands
 * ScriptRecord a type id, a version, an action or value base and a lambda that writes the record's
 * own fields in order. The lambdas capture by copy, so they don't depend on the caller's arguments
 * staying alive. Where a layout varies, the lambda tests the same version that was given to
 * ScriptRecord, so fields and version agree.
 */
#include "tools/testsupport/PlayerScriptWriter.h"

namespace snowtools {

ScriptObject DoPlayerAssignControllerObject(int32_t op, ScriptObject a, ScriptObject b, uint32_t version)
{
    return ScriptRecord(kDoPlayerAssignControllerTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(op);
        // Both operands have the same type, so swapping these calls would compile and silently
        // exchange them in the record.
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
    // The statement has no fields of its own, hence the empty body.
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

ScriptObject DoInputOpObject(const InputOpData& d)
{
    // Although d is a reference, the capture copies the whole structure, including its selectors
    // and nested values.
    return ScriptRecord(kDoInputOpTypeId, d.version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteEntitySelector(w, d.entity);
        // Later versions insert fields in the middle instead of only appending, so the checks
        // don't run in ascending order. Version 4 writes the entity, the five integers from op to
        // button, b, c and the sprite; version 5 adds the channel source before op and the channel
        // before b.
        if (d.version >= 5) {
            w.S32(d.channelSource);
        }
        w.S32(d.op);
        w.S32(d.analog);
        w.S32(d.axis);
        w.S32(d.axisElement);
        w.S32(d.button);
        if (d.version >= 5) {
            WriteDesiredValue(w, d.channel);
        }
        if (d.version >= 3) {
            WriteDesiredValue(w, d.b);
            WriteDesiredValue(w, d.c);
        }
        if (d.version >= 4) {
            WriteObjectSelector(w, d.sprite);
        }
        if (d.version >= 6) {
            w.S32(d.motionPlusMode);
        }
    });
}

ScriptObject DoSetControllerCustomBasisObject(int32_t channelSource, int32_t kind, int32_t preset,
                                              const std::vector<ScriptObject>& axes, ScriptObject channel,
                                              uint32_t version)
{
    return ScriptRecord(kDoSetControllerCustomBasisTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteEntitySelector(w, EntitySelector(1));
        w.S32(channelSource);
        w.S32(kind);
        w.S32(preset);
        // The record has nine axis slots whatever the caller passes, which keeps the channel in
        // its place. Three axes are followed by six empty objects, and entries past the ninth are
        // dropped. The index test also prevents reading beyond a short list.
        for (size_t i = 0; i < 9; ++i) {
            WriteDesiredValue(w, i < axes.size() ? axes[i] : ScriptObject{});
        }
        WriteDesiredValue(w, channel);
    });
}

ScriptObject DoMouseOpObject(int32_t op, uint32_t colour, const ObjectSelectorData& sprite, uint32_t version)
{
    return ScriptRecord(kDoMouseOpTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(op);
        w.U32(colour);
        // Callers can't set this reference, but it must be written to hold its place between the
        // colour and the sprite.
        WriteEntityRef(w, EntityRef{});
        if (version >= 2) {
            WriteObjectSelector(w, sprite);
        }
    });
}

ScriptObject ValKeyboardStateObject(int32_t state, int32_t key, uint32_t version)
{
    return ScriptRecord(kValKeyboardStateTypeId, version, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        // State and key are both plain integers, so only this order tells them apart.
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
