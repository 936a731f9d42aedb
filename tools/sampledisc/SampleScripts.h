#pragma once
// The sample disc's scripts: the start map's "OnMapStarted" event switches on the placed entities by their category
// bit and spawns one entity of each of the map's entity templates at the map's spawn point, where the point stands
// at the map's origin, keeping the first two it spawned in the event's temp-object slots.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/EntityActionWriter.h"

#include <cstdint>

namespace snowsample {

// The category bit every placed entity carries in its data word.
constexpr uint32_t kPlacedEntityCategory = 0x1;
constexpr Guid kSpawnPoint{0x504E5420, 3};
constexpr GroupSlot kMapPointGroup{13, 68};
// The spawned walker and sentry are kept in temp-object slots 0 and 1 of the started event.
constexpr int kSpawnedSlots = 2;

// A reference to the object of type and guid, by its key alone.
snowtools::EntityRef Reference(int32_t typeId, const Guid& guid);
// An entity selector naming a region's placed entity by its reference. Only the region's own events can name it:
// the map is read before its regions.
snowtools::EntitySelectorData PlacedEntity(const Guid& guid, const char* name);

// Places the spawn point in the map and writes the map's started event.
void AddSampleScripts(SampleDisc& disc);

} // namespace snowsample
