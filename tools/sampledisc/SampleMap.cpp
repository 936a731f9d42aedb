/*
 * Assembles the start map and its two regions from what the other kinds have left on the disc,
 * then adds the three files. The signpost goes into the region's groups first, and the meadow's
 * load statement is appended to the start statements before the records take their contents.
 * Anything another kind adds to those lists must therefore be there before AddSampleMap is called.
 */
#include "tools/sampledisc/SampleMap.h"

#include "tools/testsupport/LoadingWriter.h"
#include "tools/testsupport/MapFileWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// Writes the innermost of the signpost's three nested blocks, which holds just the name.
void Named(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
}

// The village's signpost.
void Signpost(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    w.BeginBlock(2); // object
    Named(w, kSignpostName);
    w.U16(0);
    w.EndBlock();
    w.Vec3(0.0f, 4.0f, -2.0f);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0x00FFFFFFu);
    w.EndBlock();
}

} // namespace

void AddSampleMap(SampleDisc& disc)
{
    disc.PlaceInRegion(kRegionPointGroup, [](ChunkFileWriter& w) {
        snowtools::RefData ref = Embed(kPointId, kSignpost, kSignpostName, Signpost);
        ref.memorySize = kSignpostMemory;
        snowtools::WriteRef(w, ref);
    });

    snowtools::MapRecord map;
    map.preset = kSampleMapPreset;
    map.name = kSampleMapName;
    map.defaultRegionSetId = kSampleRegionSetId;
    snowtools::MapRegionSetRecord set;
    set.id = kSampleRegionSetId;
    set.first[0] = kRegion.high;
    set.first[1] = kRegion.low;
    // Starts as a copy, so the village stays the first region of both sets; the id becomes 2 and
    // the meadow fills the second place.
    snowtools::MapRegionSetRecord both = set;
    both.id = kVillageAndMeadowSetId;
    both.second[0] = kMeadowRegion.high;
    both.second[1] = kMeadowRegion.low;
    map.groups = {{kSampleRegionSetGroupName, {set, both}}};
    // Last of the start's statements: the meadow joins the village in the background.
    snowtools::LoadRegionSetData load;
    // The statement finds the set by id, so this must equal the id given to the set above.
    load.id = kVillageAndMeadowSetId;
    disc.mapStartedStatements.push_back(snowtools::LoadRegionSetObject(load));
    // The events' stored words; only OnMapStarted, OnPlayerJoining and OnPlayerJoined carry statements.
    for (uint32_t& word : map.eventWords) {
        word = 0;
    }
    // From here the record takes over the disc's lists as they stand, so the signpost and the load
    // statement had to be added earlier.
    map.groupRecords = disc.mapGroups;
    map.sunLight = disc.mapSunLight;
    map.weatherEffects = disc.mapWeatherEffects;
    map.onMapStarted = disc.mapStartedStatements;
    map.onPlayerJoining = disc.playerJoiningStatements;
    map.onPlayerJoined = disc.playerJoinedStatements;
    // A steady wind: the program's runs repeat themselves.
    map.windHeadingRange = 0.0f;
    map.windPitchRange = 0.0f;
    map.packed = true;
    disc.AddFile("Maps/" + GuidText(kMaps[0]) + ".map", snowtools::MapFile(map));

    snowtools::RegionRecord region;
    region.name = kSampleRegionName;
    region.groupRecords = disc.regionGroups;
    region.roomSet = disc.regionRoomSet;
    region.onRegionLoaded = disc.regionLoadedStatements;
    region.packed = true;
    disc.AddFile("Regions/" + GuidText(kRegion) + ".rgn", snowtools::RegionFile(region));

    // The meadow gets no groups and no room set, just a name and its loaded statements.
    snowtools::RegionRecord meadow;
    meadow.name = kMeadowRegionName;
    meadow.onRegionLoaded = disc.meadowLoadedStatements;
    meadow.packed = true;
    disc.AddFile("Regions/" + GuidText(kMeadowRegion) + ".rgn", snowtools::RegionFile(meadow));
}

} // namespace snowsample
