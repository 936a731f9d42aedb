/*
 * Builds map and region data files for tests, piece by piece, on a ChunkFileWriter. A whole-file
 * function opens the file, writes the object header, then one block that starts with the shared
 * region base, and closes the file. No field names are written, so the order of the calls is the
 * format, and version tests decide whether some fields are there at all. The caller's own content
 * comes in as FieldWriter callbacks, which write to the same writer at the point where they are
 * called.
 */
#include "tools/testsupport/MapFileWriter.h"

#include "tools/testsupport/ScriptWriter.h"

namespace snowtools {

namespace {

// A reference that names no object: -1, then 0, four bytes in all.
void NullReference(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

void Named(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
}

// A reference field takes up space even when unset, so an empty callback becomes a null reference;
// writing nothing would shift the fields after it.
void Field(ChunkFileWriter& w, const FieldWriter& field)
{
    if (field) {
        field(w);
    } else {
        NullReference(w);
    }
}

// The region base part with the given groups, room set and room environment, and no configuration groups.
void RegionBase(ChunkFileWriter& w, const std::string& name, const std::vector<GroupRecord>& groups = {},
                const FieldWriter& roomSet = {}, const FieldWriter& roomEnvironment = {},
                const FieldWriter& cinematicGroups = {})
{
    w.BeginBlock(6);
    w.BeginBlock(1); // factory
    w.BeginBlock(1); // object
    Named(w, name);
    w.EndBlock();
    w.EndBlock();
    WriteGroupRecords(w, groups);
    Field(w, roomSet);
    Field(w, roomEnvironment);
    // The callback writes its own count along with the groups, so it replaces the zero count and
    // does not follow it.
    if (cinematicGroups) {
        cinematicGroups(w);
    } else {
        w.U32(0); // configuration groups
    }
    w.EndBlock();
}

// A countOverride of 0 or more is written in place of the real size, while the loop still writes
// the real sets: one set with an override of 5 gives a count of 5 and a single record. The 64-bit
// type leaves room for -1 beside the whole uint32_t range.
void Sets(ChunkFileWriter& w, const std::vector<MapRegionSetRecord>& sets, int64_t countOverride = -1)
{
    w.U32(countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(sets.size()));
    for (const MapRegionSetRecord& set : sets) {
        w.BeginObject(kRegionSetTypeId, set.version);
        w.U32(set.id);
        w.U32(2);
        w.Guid(set.first[0], set.first[1]);
        w.Guid(set.second[0], set.second[1]);
        w.EndBlock();
    }
}

} // namespace

// A slot with type id 0 is a lone zero byte, which keeps later slots at their own index. In a used
// slot a 1 precedes each entry and a 0 ends the list, so two entries give 1, entry, 1, entry, 0.
// Entries are called without a check, and an empty one throws std::bad_function_call.
void WriteGroupRecords(ChunkFileWriter& w, const std::vector<GroupRecord>& slots)
{
    w.U32(static_cast<uint32_t>(slots.size()));
    for (const GroupRecord& slot : slots) {
        if (slot.typeId == 0) {
            w.U8(0);
            continue;
        }
        w.U8(1);
        w.S32(slot.typeId);
        w.BeginBlock(1); // the group class's block
        w.BeginBlock(2); // the entries
        for (const FieldWriter& entry : slot.entries) {
            w.U8(1);
            entry(w);
        }
        w.U8(0);
        w.EndBlock();
        w.EndBlock();
    }
}

void EmptyEvent(ChunkFileWriter& w, uint32_t word)
{
    WriteEventBlock(w, {}, word);
}

void MapHeader(ChunkFileWriter& w, const std::string& name, uint32_t preset)
{
    w.BeginBlock(2);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name(name);
    w.U32(0);
    w.U32(preset);
    w.U32(0);
    w.EndBlock();
}

void MapBlock(ChunkFileWriter& w, const MapRecord& map)
{
    w.BeginBlock(map.version);
    RegionBase(w, map.name, map.groupRecords);
    w.U32(map.defaultRegionSetId);
    // From version 15 the groups go out with their names, and countOverride replaces the number of
    // groups. Before that only the first group's sets are written and countOverride replaces the
    // number of sets; with no groups the list is empty.
    if (map.version >= 15) {
        w.U32(map.countOverride >= 0 ? static_cast<uint32_t>(map.countOverride)
                                     : static_cast<uint32_t>(map.groups.size()));
        for (const MapRegionSetGroupRecord& group : map.groups) {
            w.BeginObject(kRegionSetGroupTypeId, 1);
            Named(w, group.name);
            Sets(w, group.sets);
            w.EndBlock();
        }
    } else {
        Sets(w, map.groups.empty() ? std::vector<MapRegionSetRecord>() : map.groups.front().sets, map.countOverride);
    }
    WriteEventBlock(w, map.onMapStarted, map.eventWords[0]);
    EmptyEvent(w, map.eventWords[1]);
    // The third event exists from version 14 on. Older blocks skip its word and do not shift the
    // others: with the default words, version 13 writes 1, 2, 4, 5, 6, 7.
    if (map.version >= 14) {
        EmptyEvent(w, map.eventWords[2]);
    }
    for (int i = 3; i < 7; ++i) {
        if (i == 4) {
            WriteEventBlock(w, map.onPlayerJoining, map.eventWords[i]);
        } else if (i == 6) {
            WriteEventBlock(w, map.onPlayerJoined, map.eventWords[i]);
        } else {
            EmptyEvent(w, map.eventWords[i]);
        }
    }
    w.BeginBlock(5); // lighting
    w.S32(map.lightingSetting1);
    w.F32(1.5f);
    w.S32(1);
    w.F32(2.0f);
    w.S32(5000);
    w.F32(1.0f);
    w.S32(0);
    w.EndBlock();
    // Only version 12 has a reference here; later versions go straight from lighting to weather.
    if (map.version == 12) {
        NullReference(w);
    }
    w.BeginBlock(2); // weather
    w.U32(static_cast<uint32_t>(map.weatherEffects.size()));
    for (const FieldWriter& effect : map.weatherEffects) {
        Field(w, effect);
    }
    w.F32(0.0f);
    w.F32(map.windHeadingRange);
    w.F32(-45.0f);
    w.F32(map.windPitchRange);
    w.F32(map.windStrength);
    w.F32(0.0f);
    w.S32(0);
    w.F32(0.5f);
    w.EndBlock();
    Field(w, map.sunLight);
    w.F32(map.gravity[0]);
    w.F32(map.gravity[1]);
    w.F32(map.gravity[2]);
    if (map.version >= 16) {
        NullReference(w); // manager entity
    }
    w.EndBlock();
}

ChunkFileWriter MapFile(const MapRecord& map)
{
    ChunkFileWriter w;
    w.BeginFile(map.packed);
    MapHeader(w, map.name, map.preset);
    MapBlock(w, map);
    w.EndFile();
    return w;
}

ChunkFileWriter RegionFile(const std::string& name)
{
    RegionRecord region;
    region.name = name;
    return RegionFile(region);
}

ChunkFileWriter RegionFile(const RegionRecord& region)
{
    ChunkFileWriter w;
    w.BeginFile(region.packed);
    MapHeader(w, region.name, 0);
    w.BeginBlock(4);
    RegionBase(w, region.name, region.groupRecords, region.roomSet, region.roomEnvironment, region.cinematicGroups);
    WriteEventBlock(w, region.onRegionLoaded, 0);
    EmptyEvent(w, 0);
    w.EndBlock();
    w.EndFile();
    return w;
}

ChunkFileWriter RegionFile(const std::string& name, int count,
                           const std::function<void(ChunkFileWriter& w, int i)>& statement)
{
    ChunkFileWriter w;
    w.BeginFile();
    MapHeader(w, name, 0);
    w.BeginBlock(4);
    RegionBase(w, name);
    // The event is laid out by hand so that each statement can be given its index. The count is
    // written as passed and also drives the loop, so a negative count is stored with no statements
    // after it.
    w.BeginBlock(2);
    w.BeginBlock(0);
    w.S32(count);
    for (int i = 0; i < count; ++i) {
        statement(w, i);
    }
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
    EmptyEvent(w, 0);
    w.EndBlock();
    w.EndFile();
    return w;
}

} // namespace snowtools
