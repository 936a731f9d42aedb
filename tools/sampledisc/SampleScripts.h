#pragma once
// The sample disc's scripts: the start map's "OnMapStarted" event switches on the placed entities by their category
// bit and spawns one entity of each of the map's entity templates at the map's spawn point, where the point stands
// at the map's origin.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"

#include <cstdint>

namespace snowsample {

// The category bit every placed entity carries in its data word.
constexpr uint32_t kPlacedEntityCategory = 0x1;
constexpr Guid kSpawnPoint{0x504E5420, 3};
constexpr GroupSlot kMapPointGroup{13, 68};

// Places the spawn point in the map and writes the map's started event.
void AddSampleScripts(SampleDisc& disc);

} // namespace snowsample
