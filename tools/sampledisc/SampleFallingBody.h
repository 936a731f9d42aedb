#pragma once
// The sample disc's falling body: a wooden crate, a one-metre box, its underside 1.9 metres above the hall's
// floor with nothing holding it. Its mesh is a single node with the box as its collision shape (no batches: the crate
// is felt, not seen); its template's one physics controller is a rigid-body controller whose one body is the box, and
// its skin names the wood surface set. The model template lies in the map's geometry template group; the "Crate"
// entity template in the map wears it with a rigid-body controller, and the region places one "Crate" entity, whose
// frame follows the body down.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

constexpr Guid kCrateMesh{0x50485953, 1};
constexpr Guid kCrateSkin{0x50485953, 2};
constexpr Guid kCrateTemplate{0x50485953, 3};
constexpr Guid kCrateEntityTemplate{0x50485953, 4};
constexpr Guid kCrateEntity{0x50485953, 5};

// Where the crate's centre starts and its half extent on every axis. The model's frame starts at the origin, the
// box this far from it, and follows the box down; the world keeps the model in the rooms that hold its frame, so
// the box starts low enough that the frame is still above the floor when the crate lies on it.
constexpr float kCrateStart[3] = {-3.0f, 2.0f, 0.4f};
constexpr float kCrateHalfExtent = 0.5f;

// Places the crate's model and entity templates in the map and its entity in the region.
void AddSampleFallingBody(SampleDisc& disc);

} // namespace snowsample
