#pragma once
// The sample disc's start map and its region, in packed files. The map file ("Maps/<guid>.map") asks for
// region preset 1 in its header, so that its two region slots get memory, names one region set, its default,
// which holds the region, and holds the map's own content: its group records and its sun light. The region
// file ("Regions/<guid>.rgn") holds the region's content: its group records (the village's signpost among its
// points) and its room set. Loading the map reads the region into slot 0 on the background loader thread.

#include "tools/sampledisc/SampleDisc.h"

namespace snowsample {

constexpr const char* kSampleMapName = "Snowvale";
constexpr const char* kSampleRegionName = "Village";
constexpr const char* kSampleRegionSetGroupName = "Main";
// The map's memory preset: a map pool less two region slots, and the two slot pools.
constexpr uint32_t kSampleMapPreset = 1;
// The id of the map's default region set.
constexpr uint32_t kSampleRegionSetId = 1;
// The meadow: a second, empty region, and the set that holds the village with it, which the map's
// "OnMapStarted" loads by id into the free slot.
constexpr const char* kMeadowRegionName = "Meadow";
constexpr Guid kMeadowRegion{0x52474E00, 2};
constexpr uint32_t kVillageAndMeadowSetId = 2;

// The map's groups that the disc fills, in the map's group order.
constexpr GroupSlot kMapTextureGroup{0, 11};
constexpr GroupSlot kMapMaterialGroup{1, 17};
// The region's groups that the disc fills, in the region's group order.
constexpr GroupSlot kRegionPointGroup{0, 68};
constexpr GroupSlot kRegionPathGroup{1, 25};
constexpr GroupSlot kRegionNavMeshGroup{2, 197};
constexpr GroupSlot kRegionStaticInstanceGroup{6, 104};
constexpr GroupSlot kRegionRoomInstanceGroup{10, 545};
constexpr GroupSlot kRegionRoomEnvironmentGroup{11, 566};

// The region's signpost.
constexpr int32_t kPointId = 67;
constexpr Guid kSignpost{0x504E5420, 2};
constexpr const char* kSignpostName = "Signpost";
constexpr uint32_t kSignpostMemory = 0x1000;

// Writes the map and region files from what the kinds placed.
void AddSampleMap(SampleDisc& disc);

} // namespace snowsample
