#pragma once
// Writers of the entity statements that drive an entity's controllers (messages, partial and primary controller
// switches, animations and attacks) and of the event-parameter description messages carry, byte for byte as
// their readers expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace snowtools {

constexpr int32_t kEntitySendMessageTypeId = 192;
constexpr int32_t kEntityPlayAnimationTypeId = 193;
constexpr int32_t kEntityActivatePartialControllerTypeId = 266;
constexpr int32_t kEntitySendPartialControllerMessageTypeId = 267;
constexpr int32_t kEntityPlayPartialBodyAnimationTypeId = 268;
constexpr int32_t kEntitySetPrimaryControllerTypeId = 285;
constexpr int32_t kEntityAttackTypeId = 328;
constexpr int32_t kEntityPartialBodyAttackTypeId = 329;

// A custom animation's or custom attack's selector record (version 2).
inline ObjectSelectorData CustomSelector(const EntityRef& object = EntityRef{}, uint32_t primary = 7)
{
    return ObjectSelectorData{primary, object, 2};
}

// The event-parameter description as a polymorphic object (version 3): each object slot an entity selector or
// none, each entry slot an entry selector or none, no text value.
struct EventParamsData
{
    std::vector<std::optional<EntitySelectorData>> objects = std::vector<std::optional<EntitySelectorData>>(4);
    std::vector<std::optional<EntityEntryData>> entries = std::vector<std::optional<EntityEntryData>>(2);
};
void WriteEventParams(ChunkFileWriter& w, const EventParamsData& d);

// The message statements' fields, in the order of their records; the partial form adds the category after the
// entity and has neither state machines nor delivery. Arguments are written as an array of number values
// (empty ones as none), the description as a polymorphic object or none.
struct EntityMessageData
{
    ActionFrameData frame{7};
    EntitySelectorData entity;
    EntityEntryData category;
    EntityEntryData message;
    std::vector<ArgumentData> arguments;
    std::optional<EventParamsData> eventParams;
    int32_t stateMachine = 0;
    // A 32-bit word from version 7 on; version 6 holds the byte (delivery != 0).
    int32_t delivery = 0;
};
void WriteEntitySendMessage(ChunkFileWriter& w, const EntityMessageData& d);
// The partial form; its own version is 3 unless frame.version says otherwise.
void WriteEntitySendPartialControllerMessage(ChunkFileWriter& w, EntityMessageData d);

struct EntityActivatePartialControllerData
{
    ActionFrameData frame{2};
    EntitySelectorData entity;
    int32_t switchOff = 0;
    EntityEntryData category;
};
void WriteEntityActivatePartialController(ChunkFileWriter& w, const EntityActivatePartialControllerData& d);

struct EntitySetPrimaryControllerData
{
    ActionFrameData frame{4};
    EntitySelectorData entity;
    ArgumentData index;
    uint8_t restore = 0;
    uint8_t applyNow = 0;
};
void WriteEntitySetPrimaryController(ChunkFileWriter& w, const EntitySetPrimaryControllerData& d);

// The animation statements' fields; the partial form has the category after the entity and neither start nor
// blend.
struct EntityAnimationData
{
    ActionFrameData frame{6};
    EntitySelectorData entity;
    EntityEntryData category;
    EntityEntryData animation;
    int32_t useCustom = 0;
    ObjectSelectorData custom = CustomSelector();
    ArgumentData start;
    // From version 6 on.
    ArgumentData blend;
};
void WriteEntityPlayAnimation(ChunkFileWriter& w, const EntityAnimationData& d);
// The partial form; its own version is 4 unless frame.version says otherwise.
void WriteEntityPlayPartialBodyAnimation(ChunkFileWriter& w, EntityAnimationData d);

// The attack statements' fields; the partial form has the category after the mode.
struct EntityAttackData
{
    ActionFrameData frame{4};
    EntitySelectorData entity;
    ArgumentData chainSlot;
    EntityEntryData attack;
    int32_t mode = 0;
    EntityEntryData category;
    // From version 4 on.
    int32_t useCustom = 0;
    ObjectSelectorData custom = CustomSelector();
};
void WriteEntityAttack(ChunkFileWriter& w, const EntityAttackData& d);
void WriteEntityPartialBodyAttack(ChunkFileWriter& w, const EntityAttackData& d);

} // namespace snowtools
