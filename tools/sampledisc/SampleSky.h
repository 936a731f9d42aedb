#pragma once
// The sample disc's sky: one background model following the camera, a large box seen from inside whose sides
// and top draw the sky texture map, deep blue overhead and pale at the horizon, and whose bottom is a plain of
// snow under the terrain. The hall's environment names it.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

namespace snowsample {

constexpr int32_t kSkyId = 473;
constexpr Guid kSky{0x534B5900, 1};
constexpr Guid kSkyMaterial{0x534B5900, 2};
constexpr Guid kSkyMaterials{0x534B5900, 3};
constexpr Guid kSkyMesh{0x534B5900, 4};
constexpr Guid kSkyTemplate{0x534B5900, 5};
constexpr Guid kSkyGroundMaterial{0x534B5900, 6};
// Half the box's side: beyond the terrain's far edge, so that the sky stands behind all of it. Its bottom lies
// this far below the camera, under the terrain but for a camera high above it.
constexpr float kSkyHalfSize = 250.0f;
constexpr float kSkyGroundDepth = 10.0f;

// A reference to the sky that loads it, its model and their data where nothing has yet.
snowtools::RefData SampleSky();

} // namespace snowsample
