#pragma once
// The sample disc's start map and its region: the map file ("Maps/<guid>.map") asks for region preset
// 1 in its header, so that its two region slots get memory, and names one region set, its default,
// which holds the region; the region file ("Regions/<guid>.rgn", packed) holds one point, the
// village's signpost. Loading the map reads the region into slot 0 on the background loader thread.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <vector>

namespace snowsample {

struct DiscFile;

constexpr const char* kSampleMapName = "Snowvale";
constexpr const char* kSampleRegionName = "Village";
constexpr const char* kSampleRegionSetGroupName = "Main";
// The map's memory preset: a map pool less two region slots, and the two slot pools.
constexpr uint32_t kSampleMapPreset = 1;
// The id of the map's default region set.
constexpr uint32_t kSampleRegionSetId = 1;
// The region's point.
constexpr int32_t kPointGroupId = 68;
constexpr Guid kSignpost{0x504E5420, 2};
constexpr const char* kSignpostName = "Signpost";
constexpr uint32_t kSignpostMemory = 0x1000;

// Adds the map and region files to the disc's files.
void AddSampleMap(std::vector<DiscFile>& files);

} // namespace snowsample
