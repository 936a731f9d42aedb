#pragma once
// The sample disc's collision surfaces: the quad's stone, in the surface set its template names, and the
// terrain's snow, which every tile of the terrain's template names. Their data travels with the objects that
// name them.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

namespace snowsample {

constexpr int32_t kGameSurfaceId = 126;
constexpr int32_t kSurfaceSetId = 59;
constexpr Guid kStoneSurface{0x53524643, 1};
constexpr Guid kSnowSurface{0x53524643, 2};
constexpr Guid kQuadSurfaces{0x53524643, 3};

// The quad's surface set: one surface, "Stone".
snowtools::RefData QuadSurfaces();
// The terrain's surface, "Snow".
snowtools::RefData SnowSurface();

} // namespace snowsample
