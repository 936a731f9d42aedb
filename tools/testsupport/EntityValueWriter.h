#pragma once
// Writers of the entity state values (tests, existence, controllers, animation, velocity), the entity
// number values (variables, constants, time-since counters and their set tests) and the relationship
// statements with the relationship records they hold, byte for byte as their readers expect, for test
// fixtures, fuzz seeds and the sample disc. Each returns a writer of a polymorphic object (type id, then
// the record).

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kEntityVariableTypeId = 210;
constexpr int32_t kEntityHasVariablesTypeId = 211;
constexpr int32_t kEntityConstantTypeId = 212;
constexpr int32_t kEntityHasConstantsTypeId = 213;
constexpr int32_t kEntityIsValidTypeId = 228;
constexpr int32_t kEntityTimeSinceTypeId = 272;
constexpr int32_t kEntityHasAnimationTypeId = 273;
constexpr int32_t kEntityHasTimeSinceTypeId = 274;
constexpr int32_t kEntityRelationshipTypeId = 306;
constexpr int32_t kEntityVelocityTypeId = 311;
constexpr int32_t kSetObjectRelationshipTypeId = 312;
constexpr int32_t kEntityIsActiveTypeId = 344;
constexpr int32_t kEntityIsLocallyControlledTypeId = 415;
constexpr int32_t kObjectForEachRelationshipTypeId = 420;
constexpr int32_t kTemplateSelectorTypeId = 422;
constexpr int32_t kEntityIsAttackingTypeId = 439;
constexpr int32_t kEntityPrimaryControllerTypeId = 457;
constexpr int32_t kEntityTemplateRelationshipTypeId = 518;
constexpr int32_t kEntityIsInFluidTypeId = 590;
constexpr int32_t kEntityCurrAnimOffsetTypeId = 626;

// ---- Entity state values ----
ScriptObject EntityIsValidObject(const EntitySelectorData& entity, const TemplateSelectorData& entityTemplate,
                                 uint8_t testTemplate);
ScriptObject EntityIsActiveObject(const EntitySelectorData& entity);
ScriptObject EntityIsLocallyControlledObject(const EntitySelectorData& entity);
ScriptObject EntityIsAttackingObject(const EntitySelectorData& entity, const EntrySelectorData& category,
                                     uint32_t flags);
ScriptObject EntityIsInFluidObject(const EntitySelectorData& entity, const std::string& node);
ScriptObject EntityPrimaryControllerObject(const EntitySelectorData& entity, int32_t choice);
ScriptObject EntityHasAnimationObject(const EntitySelectorData& entity, const EntrySelectorData& animation);
ScriptObject EntityCurrAnimOffsetObject(const EntitySelectorData& entity);
ScriptObject EntityVelocityObject(const EntitySelectorData& entity, int32_t form);

// ---- Entity numbers ----
ScriptObject EntityVariableObject(const EntitySelectorData& entity, const EntrySelectorData& variable);
ScriptObject EntityConstantObject(const EntitySelectorData& entity, const EntrySelectorData& constant);
ScriptObject EntityTimeSinceObject(const EntitySelectorData& entity, const EntrySelectorData& counter);
ScriptObject EntityHasTimeSinceObject(const EntitySelectorData& entity, const EntrySelectorData& counter);
ScriptObject EntityHasVariablesObject(const EntitySelectorData& entity, const RefData& enumeration);
ScriptObject EntityHasConstantsObject(const EntitySelectorData& entity, const RefData& enumeration);

// ---- Relationships ----
// An entity selector or a template selector as a polymorphic object.
ScriptObject EntitySelectorObject(const EntitySelectorData& entity);
ScriptObject TemplateSelectorObject(const TemplateSelectorData& entityTemplate);
// The relationship records: the entry (block 2 around the entry selector), then the entity selector's
// bytes and handle, or the template's primary and handle.
ScriptObject EntityRelationshipObject(const EntitySelectorData& entity, const EntrySelectorData& entry);
ScriptObject EntityTemplateRelationshipObject(uint32_t primary, const EntityRef& entityTemplate,
                                              const EntrySelectorData& entry);
ScriptObject SetObjectRelationshipObject(ScriptObject relationship, ScriptObject object);
// Version 2 writes the entry selector; version 1 only the reference of set's enumeration.
ScriptObject ObjectForEachRelationshipObject(ScriptObject source, const EntrySelectorData& set,
                                             const std::vector<ScriptObject>& statements, uint32_t version = 2);

// ---- World values ----

constexpr int32_t kPointValueTypeId = 520;

// The point value: source (0 the point, 1 the event's transform), quantity (0-2 heading, pitch, roll; 3-5 x, y,
// z), then the point selector's record.
ScriptObject PointValueObject(int32_t source, int32_t quantity, const ObjectSelectorData& point = {});

constexpr int32_t kEntityDirectionTypeId = 240;

// The entity direction value's fields after the value record; the camera is written from version 10, the
// source node index from version 11.
struct EntityDirectionData
{
    int32_t result = 0;
    EntitySelectorData source = EntitySelector(1);
    EntitySelectorData target = EntitySelector(1);
    std::string sourceNode;
    std::string targetNode;
    ScriptObject targetIndex;
    int32_t lead = 0;
    ScriptObject speed;
    ScriptObject gravityScale;
    int32_t targetKind = 0;
    ObjectSelectorData point;
    bool localFrame = false;
    ScriptObject offset;
    bool highArc = false;
    bool lobAdjust = false;
    int32_t offsetKind = 0;
    ScriptObject offsetAngle;
    int32_t cameraKind = 0;
    EntitySelectorData cameraEntity = EntitySelector(1);
    ScriptObject sourceIndex;
};
ScriptObject EntityDirectionObject(const EntityDirectionData& d, uint32_t version = 11);
// The same fields alone, as a record of version writes them.
void WriteEntityDirectionFields(ChunkFileWriter& w, const EntityDirectionData& d, uint32_t version = 11);

constexpr int32_t kEntityDistanceTypeId = 229;

// The entity distance value's fields after the value record.
struct EntityDistanceData
{
    EntitySelectorData source = EntitySelector(1);
    EntitySelectorData target = EntitySelector(1);
    ObjectSelectorData point;
    int32_t targetKind = 0;
    std::string sourceNode;
    std::string targetNode;
    bool squared = false;
    int32_t measure = 3;
    bool modelFrame = false;
    ScriptObject sourceIndex;
    ScriptObject targetIndex;
};
ScriptObject EntityDistanceObject(const EntityDistanceData& d, uint32_t version = 7);

constexpr int32_t kEntityPathDirectionTypeId = 164;
constexpr int32_t kEntityPathDistanceTypeId = 227;

// The path direction value: the entity selector, the result (0-4), the reserved word, the path parameter.
ScriptObject EntityPathDirectionObject(const EntitySelectorData& entity, int32_t result, int32_t parameter,
                                       int32_t reserved = 0);
// The path distance value: the entity selector, the reserved word, the measure (0-3), the path parameter (0-3),
// then the parameter value (none when empty).
ScriptObject EntityPathDistanceObject(const EntitySelectorData& entity, int32_t measure, int32_t parameter,
                                      ScriptObject value = {}, int32_t reserved = 0);

// The screen value (version 4): the entity, the node, the camera selector, the quantity, the position kind, then
// the projectile speed, the reserved value and the height offset (none when empty).
constexpr int32_t kEntityScreenValueTypeId = 364;
struct EntityScreenData
{
    EntitySelectorData entity = EntitySelector(1);
    std::string node;
    int32_t cameraKind = 0;
    EntitySelectorData cameraEntity = EntitySelector(1);
    int32_t quantity = 0;
    int32_t position = 0;
    ScriptObject speed;
    ScriptObject reserved;
    ScriptObject height;
};
ScriptObject EntityScreenValueObject(const EntityScreenData& d, uint32_t version = 4);

// The navigation-mesh direction value (version 10): the entity, the goal selector stored in place (a type id and
// its record, -1 for none), the iteration limit, the flags, the goal node and the report slot.
constexpr int32_t kNavMeshDirectionTypeId = 250;
struct NavMeshDirectionData
{
    EntitySelectorData entity = EntitySelector(1);
    // Written in place by the caller's writer; none when empty.
    ScriptObject goal;
    int32_t iterations = 15;
    uint32_t flags = 0;
    std::string goalNode;
    int32_t reportSlot = 0;
};
ScriptObject NavMeshDirectionObject(const NavMeshDirectionData& d, uint32_t version = 10);

} // namespace snowtools
