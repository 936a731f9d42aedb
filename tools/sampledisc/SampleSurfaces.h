#pragma once
// The sample disc's collision surfaces: the quad's stone, in the surface set its template names, the terrain's
// snow, which every tile of the terrain's template names, and the crate's wood, in the surface set its skin names.
// Snow and wood name one surface property table, whose rows give their contacts. Their data travels with the
// objects that name them.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

namespace snowsample {

constexpr int32_t kGameSurfaceId = 126;
constexpr int32_t kSurfaceSetId = 59;
constexpr Guid kStoneSurface{0x53524643, 1};
constexpr Guid kSnowSurface{0x53524643, 2};
constexpr Guid kQuadSurfaces{0x53524643, 3};
constexpr Guid kSurfaceTable{0x53524643, 4};
constexpr Guid kWoodSurface{0x53524643, 5};
constexpr Guid kCrateSurfaces{0x53524643, 6};

// The quad's surface set: one surface, "Stone".
snowtools::RefData QuadSurfaces();
// The terrain's surface, "Snow".
snowtools::RefData SnowSurface();
// The crate's surface set: one surface, "Wood".
snowtools::RefData CrateSurfaces();

} // namespace snowsample
