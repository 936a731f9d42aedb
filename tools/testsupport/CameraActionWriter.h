#pragma once
// Writers of the camera statements and values and of the trigger, portal and viewport statements, byte for
// byte as their readers expect, for test fixtures, fuzz seeds and the sample disc. Each Write function writes
// the type id and the whole record.

#include "tools/testsupport/EntityActionWriter.h"

#include <cstdint>
#include <string>

namespace snowtools {

constexpr int32_t kCameraOpTypeId = 589;
constexpr int32_t kCameraLookFromPointTypeId = 592;
constexpr int32_t kCameraFollowEntityTypeId = 593;
constexpr int32_t kCameraLookFromEntityNodeTypeId = 594;
constexpr int32_t kCameraVariableTypeId = 595;
constexpr int32_t kCameraIsValidTypeId = 455;
constexpr int32_t kCameraValueTypeId = 207;
constexpr int32_t kCameraFollowEntity3rdVariableTypeId = 202;
constexpr int32_t kCinematicInfoTypeId = 477;
constexpr int32_t kTriggerActivateTypeId = 251;
constexpr int32_t kPortalActivateTypeId = 550;
constexpr int32_t kViewportSetConfigTypeId = 169;
constexpr int16_t kTriggerTypeId = 155;
constexpr int16_t kPortalTypeId = 542;
constexpr int16_t kCameraEffectTypeId = 97;
constexpr int16_t kRenderTargetTypeId = 13;

// The camera selector's record: the kind (0 the entity's camera, 1 to 5 and 7 the viewports, 6 the current
// camera), then the entity selector. Every member has an initialiser, so a brace list may name the kind alone.
struct CameraSelectorData
{
    int32_t kind = 0;
    EntitySelectorData entity{};
    uint32_t version = 1;
    // Added to the block's end word: a damaged block that claims more than it holds.
    uint32_t extraEnd = 0;
};
void WriteCameraSelector(ChunkFileWriter& w, const CameraSelectorData& d);

// The camera-mode block the three mode statements open their record with.
struct CameraModeData
{
    uint32_t version = 1;
    ActionFrameData frame;
    CameraSelectorData camera;
    ArgumentData blend;
    uint8_t lock = 0;
};

struct CameraFollowData
{
    uint32_t version = 2;
    CameraModeData mode;
    EntitySelectorData entity;
    int32_t kind = 0; // written from version 2
};
void WriteCameraFollowEntity(ChunkFileWriter& w, const CameraFollowData& d);

struct CameraNodeData
{
    uint32_t version = 3;
    CameraModeData mode;
    EntitySelectorData entity;
    std::string node;
    uint8_t pullBack = 0; // written from version 2
    ArgumentData number;  // written from version 3
};
void WriteCameraLookFromEntityNode(ChunkFileWriter& w, const CameraNodeData& d);

struct CameraPointData
{
    uint32_t version = 1;
    CameraModeData mode;
    ObjectSelectorData point;
    EntitySelectorData target = EntitySelector(0);
};
void WriteCameraLookFromPoint(ChunkFileWriter& w, const CameraPointData& d);

struct CameraOpData
{
    uint32_t version = 2;
    ActionFrameData frame;
    CameraSelectorData camera;
    int32_t operation = 0;
    uint8_t lock = 0;
    ArgumentData a;
    ArgumentData b;
    uint32_t mask = 0xFFFFFFFFu;
    uint32_t color = 0;
    EntityRef effect;         // an eCameraEffect (type 97) or none
    EntitySelectorData owner; // written from version 2
};
void WriteCameraOp(ChunkFileWriter& w, const CameraOpData& d);

struct CameraVariableData
{
    uint32_t version = 1;
    CameraSelectorData camera;
    uint8_t lock = 0;
    int32_t property = 0;
};
void WriteCameraVariable(ChunkFileWriter& w, const CameraVariableData& d);
void WriteCameraIsValid(ChunkFileWriter& w, const CameraSelectorData& camera, uint32_t version = 1);
// The two values with no fields of their own (versions 3 and 2).
void WriteCameraValue(ChunkFileWriter& w, uint32_t version = 3);
void WriteCameraFollowEntity3rdVariable(ChunkFileWriter& w, uint32_t version = 2);

struct CinematicInfoData
{
    uint32_t version = 2;
    int32_t query = 0; // query, A and B written from version 2
    ArgumentData a;
    ArgumentData b;
};
void WriteCinematicInfo(ChunkFileWriter& w, const CinematicInfoData& d);

struct TriggerActivateData
{
    uint32_t version = 1;
    ActionFrameData frame;
    ObjectSelectorData trigger{1, EntityRef{}, 2};
    uint8_t activate = 1;
};
void WriteTriggerActivate(ChunkFileWriter& w, const TriggerActivateData& d);

struct PortalActivateData
{
    uint32_t version = 1;
    ActionFrameData frame;
    uint8_t activate = 1;
    ObjectSelectorData portal;
};
void WritePortalActivate(ChunkFileWriter& w, const PortalActivateData& d);

struct ViewportSetConfigData
{
    uint32_t version = 3;
    ActionFrameData frame;
    int32_t operation = 0;
    int32_t configuration = 0;
    EntityRef renderTarget; // an eRenderTarget (type 13) or none
    ArgumentData viewport;
};
void WriteViewportSetConfig(ChunkFileWriter& w, const ViewportSetConfigData& d);

// The record of a trigger the trigger statement switches (version 3): the object part, the enabled-at-load byte,
// three events without statements, a box volume of size at position, the activator kind, no activator and no
// categories.
struct TriggerData
{
    std::string name = "Trigger";
    uint8_t enabledAtLoad = 0;
    float size[3] = {2.0f, 2.0f, 2.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint32_t activator = 2; // every entity
};
void WriteTriggerBlock(ChunkFileWriter& w, const TriggerData& d);

} // namespace snowtools
