#pragma once
// Writers of the entity, entity template and controller template blocks, byte for byte as their
// readers expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/DynamicModelWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kEntityTypeId = 140;
constexpr int32_t kEntityTemplateTypeId = 142;

// A reference record (record version 1); type -1 is the empty reference.
struct EntityRef
{
    int16_t type = -1;
    uint32_t high = 0;
    uint32_t low = 0;
    bool load = false;
    std::string name = "Ref";
    uint32_t memorySize = 0;
    // The object's data, carried as RefData's is (the reference then loads the object, or finds it loaded).
    std::function<void(ChunkFileWriter& w)> data;
};
void WriteEntityRef(ChunkFileWriter& w, const EntityRef& ref);
// The object part: version 2 around the name block, then the flags word.
void WriteEntityObjectPart(ChunkFileWriter& w, const std::string& name, uint16_t flags = 0);

struct EntityData
{
    uint32_t version = 16;
    std::string name = "Entity";
    EntityRef templateRef;
    int8_t initialPrimaryController = -1;
    EntityRef skin;
    std::array<int8_t, 3> skinIndices{};
    uint32_t dataWord = 0;
    // Position, then the x, y and z axes.
    std::array<float, 12> frame = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Written as the message-handler count (no handlers follow) unless handlers is set.
    uint32_t handlerCount = 0;
    // When set, writes the message handlers (their count and records).
    std::function<void(ChunkFileWriter& w)> handlers;
    std::array<EntityRef, 2> stateMachines;
    std::array<uint32_t, 2> states{};
    // Written as the relationship table count (no rows follow) when relationships is empty.
    uint32_t relationshipCount = 0;
    // The relationship rows, each a count and its cells.
    std::vector<std::vector<EntityRef>> relationships;
    EntityRef geomOverride;
    DynamicModelData model;
};
// The entity block with the model's block inside it.
void WriteEntity(ChunkFileWriter& w, const EntityData& d);

// The block of one controller kind around its parent kind's block, and the bytes of the kind's own
// fields after it.
struct ControllerKindBlock
{
    uint32_t version = 1;
    std::vector<uint8_t> tail;
};

// A controller template element of typeId: the blocks of its kinds (outermost first) around the
// base block of version 6, whose arrays are empty unless animationSets writes the first one (its
// count and elements). Every member has an initialiser, so a brace list may name the type id alone.
struct ControllerTemplateData
{
    int32_t typeId = 0;
    uint32_t version = 6;
    uint32_t attackSetCount = 0;
    std::array<float, 6> smoothing = {0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.0f};
    std::vector<ControllerKindBlock> kinds{};
    std::function<void(ChunkFileWriter&)> animationSets{};
    // When set, writes the attack set array (its count and elements) in place of attackSetCount empty slots.
    std::function<void(ChunkFileWriter&)> attackSets{};
    // When set, each writes its state machine's reference in place of an empty one.
    std::array<std::function<void(ChunkFileWriter&)>, 2> stateMachines{};
};
// The player biped's kinds: its own block of version 1, the biped's of version 2 with the
// own-orientation byte, the creature's of version 2.
std::vector<ControllerKindBlock> PCBipedKinds(bool ownOrientation);
constexpr int32_t kPCBipedControllerTemplateTypeId = 188;
void WriteControllerTemplate(ChunkFileWriter& w, const ControllerTemplateData& d);

// A category: its enumeration's reference, then the entry's sub-handle word.
struct EntityCategoryData
{
    EntityRef enumeration;
    uint32_t entry = 0;
};

// A float set of a template (its variables or constants): the enumeration it is keyed by and a value per entry.
struct FloatSetData
{
    EntityRef enumeration;
    std::vector<float> values;
};

struct EntityTemplateData
{
    uint32_t version = 16;
    std::string name = "Template";
    uint8_t flags = 0;
    EntityRef geomTemplate;
    std::vector<ControllerTemplateData> controllers;
    std::vector<FloatSetData> constants;
    std::vector<FloatSetData> variables;
    std::vector<EntityRef> timerEnumerations;
    std::vector<EntityRef> relationshipKeys;
    std::vector<EntityCategoryData> categories;
    // Per relationship set, its related objects.
    std::vector<std::vector<EntityRef>> relationshipTables;
    // Each written as its count when set, in place of the list's own size; no more elements follow
    // than the list holds.
    int64_t timerCountOverride = -1;
    int64_t keyCountOverride = -1;
    int64_t categoryCountOverride = -1;
    int64_t tableCountOverride = -1;
    int64_t controllerCountOverride = -1;
    uint32_t blockSize = 0;
    std::string attachNode;
    std::string spawnNode;
    int8_t defaultPrimaryController = 0;
    int32_t replicationMode = 0;
    uint32_t reserved = 1;
    // Each writes one geometry configuration: its class's type id, then its block.
    std::vector<std::function<void(ChunkFileWriter&)>> geomConfigs;
    // Each writes one sound configuration: its class's type id, then its block.
    std::vector<std::function<void(ChunkFileWriter&)>> soundConfigs;
};
void WriteEntityTemplate(ChunkFileWriter& w, const EntityTemplateData& d);

} // namespace snowtools
