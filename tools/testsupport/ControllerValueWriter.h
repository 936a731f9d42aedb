#pragma once
// Writers of the values that read and set an entity's controllers and sound slots, byte for byte as their readers
// expect, for test fixtures, fuzz seeds and the sample disc. Each Write function writes the type id and the whole
// record.

#include "tools/testsupport/EntityActionWriter.h"

#include <cstdint>
#include <string>

namespace snowtools {

constexpr int32_t kEntitySoundFrequencyTypeId = 482;
constexpr int32_t kEntityControllerVariableTypeId = 203;
constexpr int32_t kBipedControllerVariableTypeId = 216;
constexpr int32_t kFlyingControllerVariableTypeId = 432;
constexpr int32_t kRigidBodyControllerVariableTypeId = 417;
constexpr int32_t kPartialControllerVariableTypeId = 519;
constexpr int32_t kLookAtControllerVariableTypeId = 271;
constexpr int32_t kHasPartialControllerTypeId = 456;

struct EntitySoundFrequencyData
{
    uint32_t version = 3;
    EntitySelectorData entity;
    ArgumentData slot;
    uint8_t volume = 0;    // written from version 2
    uint8_t semitones = 1; // written in version 3
    uint8_t ramp = 1;      // written in version 3
};
void WriteEntitySoundFrequency(ChunkFileWriter& w, const EntitySoundFrequencyData& d);

struct EntityControllerVariableData
{
    uint32_t version = 2;
    EntitySelectorData entity;
    int32_t code = 0;
};
void WriteEntityControllerVariable(ChunkFileWriter& w, const EntityControllerVariableData& d);

// The biped's and the flyer's records: the entity selector and the code (typeId 216 or 432, version 1).
struct ControllerVariableData
{
    int32_t typeId = kBipedControllerVariableTypeId;
    uint32_t version = 1;
    EntitySelectorData entity;
    int32_t code = 6;
};
void WriteControllerVariable(ChunkFileWriter& w, const ControllerVariableData& d);

struct RigidBodyControllerVariableData
{
    uint32_t version = 2;
    EntitySelectorData entity;
    int32_t code = 3;
    std::string part; // written from version 2
};
void WriteRigidBodyControllerVariable(ChunkFileWriter& w, const RigidBodyControllerVariableData& d);

// The partial-controller values' records: the entity and category selectors, then the code (519 version 1, 271
// version 2), or for 456 (version 2) the active-only byte.
struct PartialControllerValueData
{
    int32_t typeId = kPartialControllerVariableTypeId;
    uint32_t version = 1;
    EntitySelectorData entity;
    EntityEntryData category;
    int32_t code = 0;
    uint8_t activeOnly = 0;
};
void WritePartialControllerValue(ChunkFileWriter& w, const PartialControllerValueData& d);

} // namespace snowtools
