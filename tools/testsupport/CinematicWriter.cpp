/*
 * Writes cinematic events, cinematics and the external and streamed wrappers around them, plus
 * lists of streamed configuration entries. The calls nest as the data does: a wrapper writes its
 * own naming part and then the whole cinematic block, which in turn writes its events as typed
 * objects. Small local helpers supply the parts that stay empty, so a caller describes just the
 * fields it cares about. Counts can be overridden to disagree with what follows.
 */
#include "tools/testsupport/CinematicWriter.h"

namespace snowtools {

namespace {

// The name sits in an inner block of its own, and the 16-bit zero belongs to the outer block after
// it.
void ObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// An empty reference record.
void NoRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(1);
}

// An event without statements.
void NoStatements(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.S32(0);
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// A reference record naming an object that is looked for, not loaded; an empty one for type -1.
void Ref(ChunkFileWriter& w, int16_t type, const uint32_t (&guid)[2])
{
    if (type < 0) {
        NoRef(w);
        return;
    }
    // A named reference is 45 bytes: 2 + 2 + 8 + 4 + 28 + 1. It can therefore leave the position
    // unaligned, and the next block pads for itself.
    w.S16(type);
    w.S16(1);
    w.Guid(guid[0], guid[1]);
    w.U32(0);
    w.Name("Ref");
    w.Bool(false);
}

uint32_t Count(int64_t override, std::size_t real)
{
    // Zero is a valid override; only negative values select the real count. With 3 events, -1
    // writes 3 and 100 writes 100, though 3 still follow.
    return static_cast<uint32_t>(override >= 0 ? override : static_cast<int64_t>(real));
}

} // namespace

void WriteCinematicEventObject(ChunkFileWriter& w, const CinematicEventData& event)
{
    w.S32(kCinematicEventTypeId);
    WriteCinematicEventBlock(w, event);
}

void WriteCinematicEventBlock(ChunkFileWriter& w, const CinematicEventData& event)
{
    w.BeginBlock(event.version);
    w.U32(Count(event.labelCountOverride, event.label.size()));
    // The label has neither terminator nor padding; the time follows its last character directly.
    w.Bytes(event.label.data(), event.label.size());
    w.S32(event.time);
    NoStatements(w);
    NoRef(w); // voice-over
    Ref(w, event.textTableType, event.textTableGuid);
    w.U32(0);
    NoRef(w); // speaker
    Ref(w, event.relationshipType, event.relationshipGuid);
    w.U32(0);
    w.BeginBlock(1); // sound-slot value: none
    w.NoObject();
    w.EndBlock();
    w.Bool(event.nonPositional);
    w.U32(Count(event.listedCountOverride, event.listed));
    // Runs on the real number, not the override, so a false count changes no other byte of the
    // block.
    for (uint32_t i = 0; i < event.listed; ++i) {
        NoRef(w);
    }
    w.EndBlock();
}

void WriteCinematicBlock(ChunkFileWriter& w, const CinematicData& cinematic)
{
    w.BeginBlock(cinematic.version);
    ObjectPart(w, cinematic.name);
    w.U32(Count(cinematic.eventCountOverride, cinematic.events.size()));
    for (const CinematicEventData& event : cinematic.events) {
        WriteCinematicEventObject(w, event);
    }
    for (bool option : cinematic.options) {
        w.Bool(option);
    }
    NoRef(w);
    w.U32(cinematic.subtitleControl);
    NoRef(w);
    w.U32(cinematic.secondControl);
    NoStatements(w);
    w.EndBlock();
}

void WriteExternalCinematicBlock(ChunkFileWriter& w, const std::string& name, const CinematicData& cinematic,
                                 uint32_t version)
{
    // This version belongs to the wrapper alone; the embedded block takes its version from
    // cinematic.
    w.BeginBlock(version);
    ObjectPart(w, name);
    WriteCinematicBlock(w, cinematic);
    w.EndBlock();
}

void WriteStreamedCinematicBlock(ChunkFileWriter& w, const std::string& name, const CinematicData& cinematic,
                                 uint32_t version)
{
    w.BeginBlock(version);
    // Unlike in the external form, the object part is enclosed in one more block.
    w.BeginBlock(1);
    ObjectPart(w, name);
    w.EndBlock();
    // The empty list is a zero count, absent in version 1, where the embedded cinematic follows
    // the factory part at once.
    if (version >= 2) {
        w.U32(0);
    }
    WriteCinematicBlock(w, cinematic);
    w.EndBlock();
}

void WriteStreamedCinematicEntryBlock(ChunkFileWriter& w, const StreamedCinematicEntryData& entry)
{
    w.BeginBlock(entry.version);
    w.Guid(entry.guid[0], entry.guid[1]);
    NoRef(w);
    w.Bool(entry.fullScreen);
    w.Guid(entry.secondGuid[0], entry.secondGuid[1]);
    w.Bool(entry.chain);
    w.EndBlock();
}

void WriteStreamedCinematicListBlock(ChunkFileWriter& w, const std::string& name,
                                     const std::vector<StreamedCinematicEntryData>& entries, uint32_t version)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const StreamedCinematicEntryData& entry : entries) {
        // The type id stands before each entry's block, as for cinematic events; an empty list
        // ends after its zero count.
        w.S32(kStreamedCinematicConfigTypeId);
        WriteStreamedCinematicEntryBlock(w, entry);
    }
    w.EndBlock();
}

} // namespace snowtools
