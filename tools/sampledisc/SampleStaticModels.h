#pragma once
// The sample disc's room with a portal: two rooms of one room set joined by a doorway, the far room's static
// model a textured quad (a one-level mesh, its template, a one-pass model material over the sample texture map
// in a material set). One file ("World/Rooms.dat") in the lights file's layout: each entry of the outer block is
// a type id and a GUID followed by the object's data; every object comes before the objects that refer to it.
// `snowvale` culls the world from the near room and draws what it sees every frame.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <vector>

namespace snowsample {

struct DiscFile;

constexpr const char* kRoomsFile = "/World/Rooms.dat";
constexpr int32_t kOnePassModelMtlId = 27;
constexpr int32_t kModelMtlSetId = 37;
constexpr int32_t kStaticMeshId = 20;
constexpr int32_t kStaticModelTemplateId = 30;
constexpr int32_t kPortalId = 542;
constexpr int32_t kRoomId = 540;
constexpr int32_t kRoomSetId = 546;
constexpr Guid kQuadMaterial{0x524F4F4D, 1};
constexpr Guid kQuadMaterials{0x524F4F4D, 2};
constexpr Guid kQuadMesh{0x524F4F4D, 3};
constexpr Guid kQuadTemplate{0x524F4F4D, 4};
constexpr Guid kDoorway{0x524F4F4D, 5};
constexpr Guid kHall{0x524F4F4D, 6};
constexpr Guid kGallery{0x524F4F4D, 7};
constexpr Guid kRooms{0x524F4F4D, 8};
// The hall lies south of the gallery (y below 10); the doorway in the wall between them is 4 x 4 units. The
// camera stands in the hall looking north; the quad (4 x 4 units, facing south) stands in the gallery.
constexpr float kRoomWallY = 10.0f;
constexpr float kQuadY = 15.0f;
constexpr float kQuadHalfSize = 2.0f;

// Adds the rooms file to the disc's files.
void AddSampleStaticModels(std::vector<DiscFile>& files);

} // namespace snowsample
