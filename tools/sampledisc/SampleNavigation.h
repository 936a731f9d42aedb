#pragma once
// The sample disc's navigation: two navigation meshes joined by a portal, a path across them and a point,
// in one file ("World/Navigation.dat") that `snowvale` reads, activates and queries. The objects are not
// external: each entry of the file's outer block is a type id and a GUID followed by the object's data.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <vector>

namespace snowsample {

struct DiscFile;

constexpr const char* kNavigationFile = "/World/Navigation.dat";
constexpr int32_t kNavMeshId = 196;
constexpr int32_t kPathId = 24;
constexpr int32_t kPointId = 67;
// The two meshes are squares of 2 x 2 units side by side along x; the path runs along y = 1 across both.
constexpr Guid kWestFloor{0x4E41564D, 1};
constexpr Guid kEastFloor{0x4E41564D, 2};
constexpr Guid kCrossing{0x50415448, 1};
constexpr Guid kLookout{0x504E5420, 1};

// Adds the navigation file to the disc's files.
void AddSampleNavigation(std::vector<DiscFile>& files);

} // namespace snowsample
