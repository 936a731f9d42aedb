#pragma once
// Writers of the attack records (hit sphere, attack, attack set), the custom animation and attack
// records, and the partial controller templates, byte for byte as their readers expect, for test
// fixtures and fuzz seeds.

#include "tools/testsupport/AnimationConfigWriter.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kAttackHelperTypeId = 325;
constexpr int32_t kAttackTypeId = 324;
constexpr int32_t kAttackSetTypeId = 327;
constexpr int32_t kCustomAnimationTypeId = 406;
constexpr int32_t kCustomAttackTypeId = 461;
constexpr int32_t kPartialBodyControllerTemplateTypeId = 262;

struct AttackHelperData
{
    uint32_t version = 2;
    std::string node;
    float radius = 0.1f;
    bool searchAttached = false;
};
// The hit sphere's block (no type id in front).
void WriteAttackHelper(ChunkFileWriter& w, const AttackHelperData& d);

struct AttackData
{
    uint32_t version = 6;
    AnimationConfigData animation;
    int32_t windowStart = 0;
    int32_t windowEnd = 0;
    std::vector<AttackHelperData> spheres;
    uint32_t mask = 0xFFFFFFFFu;
    bool castOption = false;
    bool surfaceEvents = false;
    // The attack entry selector's kind; its entry is empty and it has no index expression.
    int8_t entryKind = 1;
};
// The attack's block (no type id in front).
void WriteAttack(ChunkFileWriter& w, const AttackData& d);
// An attack set's blocks: its enumeration's reference (written by enumeration; an empty reference when not set),
// then the attacks (typed elements).
void WriteAttackSet(ChunkFileWriter& w, const std::vector<AttackData>& attacks, uint32_t version = 1,
                    uint32_t setVersion = 1, const std::function<void(ChunkFileWriter&)>& enumeration = {});

// A custom animation's or attack's block: the object part named name, then the held object's type
// id and block written by held (no object when held is empty).
void WriteCustomObject(ChunkFileWriter& w, const std::string& name, int32_t heldTypeId,
                       const std::function<void(ChunkFileWriter&)>& held, uint32_t version = 1);

// The partial controller template's base block: empty category and machine references, the raw entry word.
void WritePartialTemplateBase(ChunkFileWriter& w, uint32_t entryWord = 0, uint32_t version = 2);

struct PartialBodyTemplateData
{
    uint32_t version = 3;
    std::vector<AnimationConfigData> animationSets; // one set holding these configurations (none when empty)
    int16_t slot = 0;
    std::vector<AttackData> attacks; // one attack set holding these attacks (none when empty)
};
// The partial-body controller template's block (no type id in front).
void WritePartialBodyTemplate(ChunkFileWriter& w, const PartialBodyTemplateData& d);

} // namespace snowtools
