#pragma once
// Writers of the attach, attached-entity loop, entity loop, physics-setting and entity sound statements'
// records, byte for byte as their readers expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace snowtools {

constexpr int32_t kEntityForEachTypeId = 310;
constexpr int32_t kEntitySetCollisionMaskTypeId = 332;
constexpr int32_t kEntityPlaySoundTypeId = 335;
constexpr int32_t kEntityAttachTypeId = 342;
constexpr int32_t kEntityFindAttachedTypeId = 345;
constexpr int32_t kEntityForEachAttachedTypeId = 346;
constexpr int32_t kEntityBipedSetShapeTypeId = 393;
constexpr int32_t kEntityApplyRigidBodyImpulseTypeId = 450;
constexpr int32_t kEntitySetAttractorTypeId = 507;
constexpr int32_t kPhysicsOpTypeId = 612;
constexpr int32_t kSoundSelectorTypeId = 508;

// A category as loops name them: the enumeration's reference and the entry word.
using CategoryData = std::pair<EntityRef, uint32_t>;

struct EntityAttachData
{
    ActionFrameData frame{5};
    int32_t operation = 0;
    EntitySelectorData child;
    EntitySelectorData parent;
    std::string node;
    ArgumentData nodeIndex;
    ArgumentData detachSpeed;
};
void WriteEntityAttach(ChunkFileWriter& w, const EntityAttachData& d);

// The attached-entity walk both attached loops hold (its block version 2).
struct AttachedWalkData
{
    uint32_t version = 2;
    ActionFrameData frame{2};
    EntitySelectorData entity;
    int32_t mode = 0;
    int32_t filter = 3;
    int32_t active = 2;
    int32_t direction = 0;
    TemplateSelectorData entityTemplate;
    std::vector<CategoryData> categories;
};
struct EntityFindAttachedData
{
    uint32_t version = 1;
    AttachedWalkData walk;
    int32_t resultSlot = 0;
};
void WriteEntityFindAttached(ChunkFileWriter& w, const EntityFindAttachedData& d);
struct EntityForEachAttachedData
{
    uint32_t version = 1;
    AttachedWalkData walk;
    std::vector<ScriptObject> body;
};
void WriteEntityForEachAttached(ChunkFileWriter& w, const EntityForEachAttachedData& d);

struct EntityForEachData
{
    ActionFrameData frame{4};
    int32_t selection = 0;
    int32_t screenSelection = 0;
    TemplateSelectorData entityTemplate;
    std::vector<ScriptObject> body;
    std::vector<CategoryData> categories;
    // The count as written; the number of categories when negative.
    int64_t count = -1;
};
void WriteEntityForEach(ChunkFileWriter& w, const EntityForEachData& d);

struct EntitySetCollisionMaskData
{
    ActionFrameData frame{7};
    uint32_t mask = 0;
    int32_t copyMask = 0;
    EntitySelectorData target;
    EntitySelectorData source;
};
void WriteEntitySetCollisionMask(ChunkFileWriter& w, const EntitySetCollisionMaskData& d);

// Version 4 writes the shape as a value; earlier versions write shapeNumber (and version 1 a last byte);
// version 2 has no offset.
struct EntityBipedSetShapeData
{
    ActionFrameData frame{4};
    EntitySelectorData entity;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    ArgumentData shape;
    int32_t shapeNumber = 0;
};
void WriteEntityBipedSetShape(ChunkFileWriter& w, const EntityBipedSetShapeData& d);

struct EntitySetAttractorData
{
    ActionFrameData frame{1};
    int32_t operation = 0;
    EntitySelectorData entity;
    EntitySelectorData attractor;
    std::string node;
    ArgumentData nodeIndex;
};
void WriteEntitySetAttractor(ChunkFileWriter& w, const EntitySetAttractorData& d);

// Version 4 writes values 0-2 only.
struct EntityApplyRigidBodyImpulseData
{
    ActionFrameData frame{5};
    int32_t kind = 0;
    int32_t placement = 1;
    std::string node;
    EntitySelectorData entity;
    ArgumentData values[9];
};
void WriteEntityApplyRigidBodyImpulse(ChunkFileWriter& w, const EntityApplyRigidBodyImpulseData& d);

struct PhysicsOpData
{
    ActionFrameData frame{1};
    int32_t operation = 0;
    ArgumentData value;
};
void WritePhysicsOp(ChunkFileWriter& w, const PhysicsOpData& d);

// Version 3 writes the first sound's selector record alone and no ranges; version 4 no speaker.
struct EntityPlaySoundData
{
    ActionFrameData frame{5};
    ArgumentData slot;
    EntitySelectorData entity;
    std::vector<ObjectSelectorData> sounds;
    ArgumentData lowestVolume;
    ArgumentData highestVolume;
    ArgumentData lowestPitch;
    ArgumentData highestPitch;
    uint8_t stop = 0;
    uint8_t useControllerSpeaker = 0;
    ArgumentData controller;
};
void WriteEntityPlaySound(ChunkFileWriter& w, const EntityPlaySoundData& d);

} // namespace snowtools
