#pragma once
// The sample disc's particle effect: a template of sparks thrown north from the origin, where viewport 0's camera
// stands, under a standard particle material over the snow texture map. An entity of the region, placed at the
// origin, carries a particle system made from it as a sub-geometry that its particle-system controller updates;
// the entity's template in the map names the particle template, which travels in the map's file with it.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kStandardParticleSystemMtlId = 51;
constexpr int32_t kParticleSystemTemplateId = 49;
constexpr Guid kSparkMaterial{0x50415254, 1};
constexpr Guid kSparksTemplate{0x50415254, 2};
constexpr Guid kSparksInstance{0x50415254, 3};
constexpr Guid kSparksEmitterTemplate{0x50415254, 4};
// Room for thirty sparks a second over their two-second life.
constexpr int32_t kSparksMaxParticles = 64;

// Places the emitter's template in the map and the emitter in the region.
void AddSampleParticleSystems(SampleDisc& disc);

} // namespace snowsample
