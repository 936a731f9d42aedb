#pragma once
// The sample disc's navigation: two navigation meshes joined by a portal, a path across them and a point, all
// in the region's groups. Their data travels with the references that load them: the east mesh's inside the
// west mesh's portal, which the region reads first.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kNavMeshId = 196;
constexpr int32_t kPathId = 24;
// The two meshes are squares of 2 x 2 units side by side along x; the path runs along y = 1 across both.
constexpr Guid kWestFloor{0x4E41564D, 1};
constexpr Guid kEastFloor{0x4E41564D, 2};
constexpr Guid kCrossing{0x50415448, 1};
constexpr Guid kLookout{0x504E5420, 1};

// Places the meshes, the path and the point in the region.
void AddSampleNavigation(SampleDisc& disc);

} // namespace snowsample
