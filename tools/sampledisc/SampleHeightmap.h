#pragma once
// The sample disc's terrain: a default-size heightmap (65 samples a side, 16 tiles a row, spacing 4) under a
// standard heightmap material, its template drawing the snow texture map, laid flat at the rooms' floor. The
// template and the material are in files of their own; a static instance of the region places the heightmap,
// whose data travels with the instance, in the world's always-drawn bin.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kStandardHeightmapMtlId = 82;
constexpr int32_t kHeightmapTemplateId = 84;
constexpr int32_t kHeightmapId = 85;
constexpr int32_t kStaticInstanceId = 103;
constexpr Guid kSnowfield{0x5445524E, 1};
constexpr Guid kTerrainTemplate{0x5445524E, 2};
constexpr Guid kTerrainInstance{0x5445524E, 3};
constexpr int kTerrainTilesPerRow = 16;
constexpr float kTerrainSpacing = 4.0f;

// Places the terrain's static instance in the region.
void AddSampleHeightmap(SampleDisc& disc);

} // namespace snowsample
