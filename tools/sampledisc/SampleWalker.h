#pragma once
// The sample disc's walking character: the "Walker" entity template's model, one node with a standing sphere and
// a biped physics controller whose configuration takes that sphere, and its looping walk, whose root moves forward
// half a unit a second. The model template lies in the map's geometry template group, the clip in its animation
// group.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

constexpr Guid kWalkerMesh{0x57414C4B, 1};
constexpr Guid kWalkerModel{0x57414C4B, 2};
constexpr Guid kWalkerStride{0x57414C4B, 3};

// The map's geometry template group.
constexpr GroupSlot kMapGeomTemplateGroup{6, 31};

// Writes the walk's configuration set: one configuration playing the stride.
void WriteWalkerAnimationSets(snowtools::ChunkFileWriter& w);
// Places the model template and the clip in the map.
void AddSampleWalker(SampleDisc& disc);

} // namespace snowsample
