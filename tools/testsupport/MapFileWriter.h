#pragma once
// Map and region data files as the map reads them: the object header carrying the region preset, and the map
// block of any version from 12 to 16 with its group records, region sets, events, lighting, weather, sun light,
// gravity and manager entity; regions with their group records, room set and room environment.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

// A region set: its id and its two region GUIDs (high word, low word; zero for none).
struct MapRegionSetRecord
{
    uint32_t id = 0;
    uint32_t first[2] = {0, 0};
    uint32_t second[2] = {0, 0};
    uint32_t version = 2;
};

// Writes one field of data: a reference record, followed by the object's data where it travels with it.
using FieldWriter = std::function<void(ChunkFileWriter& w)>;

// The record of one group slot of a factory's data: the group's type id (0: the slot has no record) and its
// entries, each a reference record with the object's data where it travels with it.
struct GroupRecord
{
    int32_t typeId = 0;
    std::vector<FieldWriter> entries;
};
// A factory's group records: their count, then each slot's record in slot order.
void WriteGroupRecords(ChunkFileWriter& w, const std::vector<GroupRecord>& slots);

// A named list of region sets.
struct MapRegionSetGroupRecord
{
    std::string name = "Group";
    std::vector<MapRegionSetRecord> sets;
};

struct MapRecord
{
    // Blocks of versions 12 to 14 carry the sets of the first group only, without its name.
    uint32_t version = 16;
    // The header's user-data word.
    uint32_t preset = 0;
    std::string name = "Map";
    uint32_t defaultRegionSetId = 0;
    std::vector<MapRegionSetGroupRecord> groups;
    // Written instead of the real count of groups (of sets before version 15) when not negative.
    int64_t countOverride = -1;
    // The first stored word of each event record, in file order: OnMapStarted, OnMapEnded,
    // OnObjectLoaded (versions 14 on), OnPlayerAssigned, onPlayerJoining, OnPlayerLeft,
    // onPlayerJoined.
    uint32_t eventWords[7] = {1, 2, 3, 4, 5, 6, 7};
    int32_t lightingSetting1 = 8;
    float windStrength = 5.0f;
    // Half-widths of the wind's heading and pitch ranges; 0 keeps the wind on its centre.
    float windHeadingRange = 45.0f;
    float windPitchRange = 30.0f;
    float gravity[3] = {0.0f, 0.0f, -9.8f};
    // The statements of the map's "OnMapStarted" event (read after the groups, so their references find the map's
    // objects); none when empty.
    std::vector<FieldWriter> onMapStarted;
    // The statements of the map's "OnPlayerJoining" event; none when empty.
    std::vector<FieldWriter> onPlayerJoining;
    // The statements of the map's "OnPlayerJoined" event; none when empty.
    std::vector<FieldWriter> onPlayerJoined;
    // The map's own content: its group records and its sun light (an empty reference when not given).
    std::vector<GroupRecord> groupRecords;
    FieldWriter sunLight;
    // The weather block's effect templates (references, with data where it travels with them).
    std::vector<FieldWriter> weatherEffects;
    // A packed file carries the data of every object it loads.
    bool packed = false;
};

// A region file's content (block version 4): its group records, room set and room environment (empty
// references when not given), and empty events.
struct RegionRecord
{
    std::string name = "Region";
    std::vector<GroupRecord> groupRecords;
    FieldWriter roomSet;
    FieldWriter roomEnvironment;
    bool packed = false;
    // The statements of the region's "OnRegionLoaded" event, each with its type id.
    std::vector<FieldWriter> onRegionLoaded;
    // When given, writes the streamed-cinematic configuration groups (their count and objects) in
    // place of an empty list.
    FieldWriter cinematicGroups;
};

// The type ids the map block names.
constexpr int32_t kRegionSetTypeId = 254;
constexpr int32_t kRegionSetGroupTypeId = 275;

// The object header of a data file: the user-data word carries the map's region preset.
void MapHeader(ChunkFileWriter& w, const std::string& name, uint32_t preset);
// The map's own block.
void MapBlock(ChunkFileWriter& w, const MapRecord& map);
// A whole map file: header, then the map block.
ChunkFileWriter MapFile(const MapRecord& map);
// An event block without statements; word is the block's word after the statements.
void EmptyEvent(ChunkFileWriter& w, uint32_t word = 0);
// A whole region file (block version 4) with no content and empty events.
ChunkFileWriter RegionFile(const std::string& name);
// A whole region file with the record's content.
ChunkFileWriter RegionFile(const RegionRecord& region);
// The same, its OnRegionLoaded event holding count statements, statement i written by statement(w, i).
ChunkFileWriter RegionFile(const std::string& name, int count,
                           const std::function<void(ChunkFileWriter& w, int i)>& statement);

} // namespace snowtools
