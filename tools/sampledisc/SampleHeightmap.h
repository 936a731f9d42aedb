#pragma once
// The sample disc's terrain: a default-size heightmap (65 samples a side, 16 tiles a row, spacing 4) under a
// standard heightmap material, its template drawing the sample texture map. One file ("World/Terrain.dat") in
// the lights file's layout: each entry of the outer block is a type id and a GUID followed by the object's data;
// every object comes before the objects that refer to it. The heightmap, a geometry and no managed object, is its
// template's instance: its entry gives the template's GUID. `snowvale` culls and draws it every frame.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <vector>

namespace snowsample {

struct DiscFile;

constexpr const char* kTerrainFile = "/World/Terrain.dat";
constexpr int32_t kStandardHeightmapMtlId = 82;
constexpr int32_t kHeightmapTemplateId = 84;
constexpr int32_t kHeightmapId = 85;
constexpr Guid kSnowfield{0x5445524E, 1};
constexpr Guid kTerrainTemplate{0x5445524E, 2};
constexpr int kTerrainTilesPerRow = 16;
constexpr float kTerrainSpacing = 4.0f;

// Adds the terrain file to the disc's files.
void AddSampleHeightmap(std::vector<DiscFile>& files);

} // namespace snowsample
