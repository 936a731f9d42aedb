/*
 * Serialises animation configurations as nested blocks, closing each block before the function
 * that opened it returns. A set writes its enumeration reference and a count, then hands its
 * configurations to the single-configuration writer, which in turn writes the event records and
 * timed events. The block writers put no type id in front, so whoever embeds a block as a typed
 * element writes the id first. Absent parts still take up room, as an empty reference or a
 * no-object marker.
 */
#include "tools/testsupport/AnimationConfigWriter.h"

namespace snowtools {

void WriteNullReference(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

void WriteEmptyEventRecord(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    w.BeginBlock(1); // the statement list
    w.S32(0);
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

void WriteAnimationEvents(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    for (int i = 0; i < 4; ++i) {
        WriteEmptyEventRecord(w);
    }
    w.EndBlock();
}

void WriteTimedEvent(ChunkFileWriter& w, int32_t time, uint32_t version)
{
    w.BeginBlock(version);
    w.S32(time);
    WriteEmptyEventRecord(w);
    w.EndBlock();
}

void WriteAnimationConfig(ChunkFileWriter& w, const AnimationConfigData& d)
{
    w.BeginBlock(d.version);
    if (d.animation) {
        d.animation(w);
    } else {
        WriteNullReference(w);
    }
    // The count and the number of references are separate fields, so a record can disagree with
    // itself: soundCount 5 with sounds 2 writes a count of 5 and two references.
    w.U32(d.soundCount);
    for (int i = 0; i < d.sounds; ++i) {
        WriteNullReference(w);
    }
    w.U32(d.flags);
    if (d.events) {
        w.S32(kAnimationEventsTypeId);
        WriteAnimationEvents(w, d.eventsVersion);
    } else {
        w.NoObject();
    }
    w.U32(static_cast<uint32_t>(d.times.size()));
    for (int32_t t : d.times) {
        w.S32(kAnimationEventTypeId);
        WriteTimedEvent(w, t);
    }
    w.BeginBlock(d.expressionVersion);
    w.NoObject();
    w.EndBlock();
    w.EndBlock();
}

void WriteAnimationConfigSet(ChunkFileWriter& w, const std::vector<AnimationConfigData>& configs, uint32_t version,
                             uint32_t setVersion, const std::function<void(ChunkFileWriter&)>& enumeration)
{
    w.BeginBlock(version);
    w.BeginBlock(setVersion);
    if (enumeration) {
        enumeration(w);
    } else {
        WriteNullReference(w);
    }
    w.EndBlock();
    w.U32(static_cast<uint32_t>(configs.size()));
    for (const AnimationConfigData& d : configs) {
        // A slot of version 0 still counts in the size above: three configurations with the middle
        // one at version 0 write a count of 3 and a no-object marker between two typed records.
        if (d.version == 0) {
            w.NoObject();
            continue;
        }
        w.S32(kAnimationConfigTypeId);
        WriteAnimationConfig(w, d);
    }
    w.EndBlock();
}

void WriteSoundConfig(ChunkFileWriter& w, const char* node, int32_t start, uint16_t flags, uint32_t version)
{
    w.BeginBlock(version);
    WriteNullReference(w);
    w.Name(node);
    w.S32(start);
    w.U16(flags);
    w.EndBlock();
}

void WriteRumbleConfig(ChunkFileWriter& w, int32_t start, int32_t end, float falloff, float strength, float shake,
                       uint32_t version)
{
    w.BeginBlock(version);
    w.S32(start);
    w.S32(end);
    w.F32(falloff);
    w.F32(strength);
    w.F32(shake);
    w.EndBlock();
}

} // namespace snowtools
