#pragma once
// Writers of the entity statements that move entities and ask the world about them (moves to points, path
// assignment, navigation-mesh queries, ray casts, the cylinder-ball test), byte for byte as their readers
// expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/CameraActionWriter.h"
#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <array>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kEntityAssignPathTypeId = 125;
constexpr int32_t kEntityMoveToPointTypeId = 220;
constexpr int32_t kEntityCastRayTypeId = 281;
constexpr int32_t kQueryNavMeshTypeId = 413;
constexpr int32_t kCylinderBallCollisionTypeId = 625;
constexpr int32_t kPathSelectorTypeId = 319;
constexpr int32_t kTriggerSelectorTypeId = 302;
constexpr int32_t kPointSelectorTypeId = 333;

// An owned selector stored directly in a record: an entity selector (type 301), a point, path or trigger
// selector (333, 319, 302) naming an object chosen in data; or -1 for none.
struct OwnedSelectorData
{
    int32_t typeId = -1;
    EntitySelectorData entity;
    ObjectSelectorData object;
};
void WriteOwnedSelector(ChunkFileWriter& w, const OwnedSelectorData& d);
template <> inline constexpr auto kFieldWriter<OwnedSelectorData> = &WriteOwnedSelector;
template <> inline constexpr auto kFieldWriter<CameraSelectorData> = &WriteCameraSelector;
// An owned object stored directly in the record: its type id and record, or none.
template <> inline constexpr auto kFieldWriter<ScriptObject> = &WriteScriptObject;
inline OwnedSelectorData OwnedEntity(const EntitySelectorData& entity)
{
    OwnedSelectorData d;
    d.typeId = kEntitySelectorTypeId;
    d.entity = entity;
    return d;
}
inline OwnedSelectorData OwnedObject(int32_t typeId, const EntityRef& object)
{
    OwnedSelectorData d;
    d.typeId = typeId;
    d.object.object = object;
    return d;
}

// The cylinder-ball statement's fields, in record order.
struct CylinderBallData
{
    ActionFrameData frame{1};
    std::vector<ScriptObject> onCollide;
    ScriptObject eventParams;
    // Cylinder end 1, cylinder end 2, ball start, ball end.
    std::array<EntitySelectorData, 4> ends;
    std::array<std::string, 4> nodes;
    std::array<ArgumentData, 4> nodeIndices;
    ArgumentData cylinderRadius;
    ArgumentData ballRadius;
};
void WriteCylinderBall(ChunkFileWriter& w, const CylinderBallData& d);

// The ray-cast statement's fields, in record order.
struct CastRayData
{
    ActionFrameData frame{19};
    EntitySelectorData caster;
    std::string sourceNode;
    // The first viewport's camera unless a record names another.
    CameraSelectorData camera{.kind = 1};
    ArgumentData length;
    std::vector<ScriptObject> onCollide;
    int32_t source = 1;
    ArgumentData headingOffset;
    ArgumentData pitchOffset;
    OwnedSelectorData target;
    std::string targetNode;
    ScriptObject eventParams;
    std::vector<EntitySelectorData> ignore;
    std::array<ArgumentData, 3> startOffsets;
    std::array<ArgumentData, 3> targetOffsets;
    uint32_t collisionMask = 0xFFFFFFFFu;
    uint8_t surfaceEvent = 0;
    uint8_t lineOfSight = 0;
    EntityEntryData messageEntry;
    ArgumentData sourceNodeIndex;
    ArgumentData targetNodeIndex;
    // From version 18 on.
    ArgumentData sphereRadius;
    ArgumentData sphereMode;
    uint8_t contactPoint = 0;
    // From version 19 on.
    uint8_t includeFlagged = 0;
};
void WriteCastRay(ChunkFileWriter& w, const CastRayData& d);

// The move statement's fields, in record order.
struct MoveToPointData
{
    ActionFrameData frame{7};
    EntitySelectorData mover;
    ObjectSelectorData point;
    EntitySelectorData entity = EntitySelector(0);
    ArgumentData moveTime;
    ArgumentData offsetHeading;
    ArgumentData offsetPitch;
    ArgumentData rightOffset;
    ArgumentData forwardOffset;
    ArgumentData upOffset;
    int32_t destination = 0;
    int32_t flags = 0;
    std::string node;
    ArgumentData nodeIndex;
    uint8_t forward = 0;
    // From version 6 on.
    int32_t offsetOrientation = 1;
    int32_t finalOrientation = 2;
    ArgumentData offsetRoll;
    ArgumentData finalHeading;
    ArgumentData finalPitch;
    ArgumentData finalRoll;
    // From version 7 on.
    // The first viewport's camera unless a record names another.
    CameraSelectorData camera{.kind = 1};
};
void WriteMoveToPoint(ChunkFileWriter& w, const MoveToPointData& d);

// The path statement's fields, in record order; the path selector is a typed object selector of type 319.
struct AssignPathData
{
    ActionFrameData frame{2};
    int32_t flags = 6;
    EntitySelectorData entity;
    ObjectSelectorData path;
    ArgumentData startFraction;
    ArgumentData endFraction;
    std::vector<ScriptObject> onCompleted;
};
void WriteAssignPath(ChunkFileWriter& w, const AssignPathData& d);

// The navigation-mesh query's fields, in record order.
struct QueryNavMeshData
{
    ActionFrameData frame{1};
    OwnedSelectorData source;
    OwnedSelectorData target;
    ArgumentData headingOffset;
    ArgumentData distance;
    std::string sourceNode;
    std::string targetNode;
    int32_t mode = 0;
};
void WriteQueryNavMesh(ChunkFileWriter& w, const QueryNavMeshData& d);

} // namespace snowtools
