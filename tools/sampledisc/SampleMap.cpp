#include "tools/sampledisc/SampleMap.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleNavigation.h"
#include "tools/testsupport/MapFileWriter.h"

using snowtools::ChunkFileWriter;
using snowtools::EmptyEvent;

namespace snowsample {

namespace {

void NullReference(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

void Named(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
}

// The village's signpost. Points are not external objects: their data always travels in the file
// that lists them.
void Signpost(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    w.BeginBlock(2); // object
    Named(w, kSignpostName);
    w.U16(0);
    w.EndBlock();
    w.Vec3(0.0f, 4.0f, 0.0f);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0x00FFFFFFu);
    w.EndBlock();
}

// The region: the region-base block with one group record, its point group holding the signpost, no
// room set or environment and no configuration groups; then the two events.
ChunkFileWriter RegionFile()
{
    ChunkFileWriter w;
    w.BeginFile(true);
    snowtools::MapHeader(w, kSampleRegionName, 0);
    w.BeginBlock(4);
    w.BeginBlock(6);
    w.BeginBlock(1); // factory
    w.BeginBlock(1); // object
    Named(w, kSampleRegionName);
    w.EndBlock();
    w.EndBlock();
    w.U32(1); // group records: the first of the region's groups, its points
    w.U8(1);
    w.S32(kPointGroupId);
    w.BeginBlock(1); // the engine's groups wrap the group record
    w.BeginBlock(2);
    w.U8(1);
    w.S16(static_cast<int16_t>(kPointId));
    w.S16(1);
    w.Guid(kSignpost.high, kSignpost.low);
    w.U32(kSignpostMemory);
    w.Bool(true);
    Signpost(w);
    w.U8(0);
    w.EndBlock();
    w.EndBlock();
    NullReference(w); // room set
    NullReference(w); // room environment
    w.U32(0);         // configuration groups
    w.EndBlock();
    EmptyEvent(w); // OnRegionLoaded
    EmptyEvent(w); // OnRegionUnloading
    w.EndBlock();
    w.EndFile();
    return w;
}

} // namespace

void AddSampleMap(std::vector<DiscFile>& files)
{
    snowtools::MapRecord map;
    map.preset = kSampleMapPreset;
    map.name = kSampleMapName;
    map.defaultRegionSetId = kSampleRegionSetId;
    snowtools::MapRegionSetRecord set;
    set.id = kSampleRegionSetId;
    set.first[0] = kRegion.high;
    set.first[1] = kRegion.low;
    map.groups = {{kSampleRegionSetGroupName, {set}}};
    // The events carry no statements.
    for (uint32_t& word : map.eventWords) {
        word = 0;
    }
    files.push_back({"Maps/" + GuidText(kMaps[0]) + ".map", snowtools::MapFile(map)});
    files.push_back({"Regions/" + GuidText(kRegion) + ".rgn", RegionFile()});
}

} // namespace snowsample
