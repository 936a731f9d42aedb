#pragma once
// The sample disc's rooms: two rooms of one room set joined by a doorway, the far room's static model a textured
// quad (a one-level mesh, its template, a one-pass model material over the stone texture map in a material set),
// and room instances that give both rooms one environment, under the sky. The region names the room set and holds the
// room instance and the environment; their objects' data travels in the region's file.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kOnePassModelMtlId = 27;
constexpr int32_t kModelMtlSetId = 37;
constexpr int32_t kStaticMeshId = 20;
constexpr int32_t kStaticModelTemplateId = 30;
constexpr int32_t kPortalId = 542;
constexpr int32_t kRoomId = 540;
constexpr int32_t kRoomSetId = 546;
constexpr int32_t kRoomInstanceId = 544;
constexpr int32_t kRoomEnvironmentId = 565;
constexpr Guid kQuadMaterial{0x524F4F4D, 1};
constexpr Guid kQuadMaterials{0x524F4F4D, 2};
constexpr Guid kQuadMesh{0x524F4F4D, 3};
constexpr Guid kQuadTemplate{0x524F4F4D, 4};
constexpr Guid kDoorway{0x524F4F4D, 5};
constexpr Guid kHall{0x524F4F4D, 6};
constexpr Guid kGallery{0x524F4F4D, 7};
constexpr Guid kRooms{0x524F4F4D, 8};
constexpr Guid kHallInstance{0x524F4F4D, 9};
constexpr Guid kSnowMist{0x524F4F4D, 10};
constexpr Guid kGalleryInstance{0x524F4F4D, 11};
// The hall lies south of the gallery (y below 5), both 10 x 10 units with the floor 2 units below the origin,
// where viewport 0's camera stands looking north. The doorway in the wall between them is 4 x 4 units; the quad
// (3 x 3 units, facing south) stands in the gallery, low enough that the view toward the sun passes over it.
constexpr float kRoomFloorZ = -2.0f;
constexpr float kRoomWallY = 5.0f;
constexpr float kQuadY = 10.0f;
constexpr float kQuadZ = -0.5f;
constexpr float kQuadHalfSize = 1.5f;

// Places the room set, the room instance and its environment in the region.
void AddSampleStaticModels(SampleDisc& disc);
// A reference that loads the doorway with its data, for scripts of the map that switch it (the map, read first,
// then holds it, and the region's rooms find it there).
snowtools::RefData DoorwayRef();

} // namespace snowsample
