#pragma once
// The sample disc's particle effect: a template of sparks thrown north from the origin, where viewport 0's camera
// stands, under a standard particle material over the snow texture map. A static instance of the region places a
// particle system made from it in the world's always-drawn bin; the template and the material travel in the
// region's file with it.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kStandardParticleSystemMtlId = 51;
constexpr int32_t kParticleSystemId = 48;
constexpr int32_t kParticleSystemTemplateId = 49;
constexpr Guid kSparkMaterial{0x50415254, 1};
constexpr Guid kSparksTemplate{0x50415254, 2};
constexpr Guid kSparksInstance{0x50415254, 3};
// Room for thirty sparks a second over their two-second life.
constexpr int32_t kSparksMaxParticles = 64;

// Places the sparks' static instance in the region.
void AddSampleParticleSystems(SampleDisc& disc);

} // namespace snowsample
