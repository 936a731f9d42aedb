#pragma once
// Writers of entity action records (the statement frame, argument values, the selectors they embed, the
// spawn and activation statements), byte for byte as their readers expect, for test fixtures, fuzz seeds
// and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/EntityWriter.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace snowtools {

constexpr int32_t kEntityActivateTypeId = 195;
constexpr int32_t kEntitySpawnTypeId = 224;
constexpr int16_t kPointTypeId = 67;

// The frame every action record starts with: the own block's version, then the statement block with the
// expression block inside and the flag byte (non-zero disables).
struct ActionFrameData
{
    uint32_t version = 0;
    uint32_t actionVersion = 3;
    uint32_t expressionVersion = 1;
    uint8_t flag = 0;
};
// Writes typeId, opens the own block and writes the statement block; the caller writes the class's fields
// and closes the own block.
void BeginActionRecord(ChunkFileWriter& w, int32_t typeId, const ActionFrameData& frame);

// An argument value: its nested block holding a number value, or nothing (type id -1). typeId other than the
// number's writes that id with an empty block.
struct ArgumentData
{
    bool given = false;
    float value = 0.0f;
    uint32_t blockVersion = 1;
    int32_t typeId = 114;
    // Added to the block's end word: a damaged block that claims more than it holds.
    uint32_t extraEnd = 0;
};
inline ArgumentData Arg(float value)
{
    return ArgumentData{true, value};
}
void WriteArgument(ChunkFileWriter& w, const ArgumentData& argument);

// An entry selector's record (version 5) as the entity statements name entries: the kind (1 a fixed entry), the
// modifier, the enumeration and the entry's sub-handle, then the offset's argument block.
struct EntityEntryData
{
    uint8_t kind = 1;
    int8_t modifier = 0;
    EntityRef enumeration;
    uint32_t sub = 0;
    ArgumentData offset;
};
void WriteEntityEntry(ChunkFileWriter& w, const EntityEntryData& d);

// The entity selector's record: the primary, the two steps and the entity chosen in data; no relationship
// object and an empty relationship entry.
struct EntitySelectorData
{
    int8_t primary = 1;
    int8_t step1 = 0;
    int8_t step2 = 0;
    EntityRef entity;
    uint32_t version = 3;
    // The relationship entry: the entity related to the selected one under it; fixed and empty by default.
    EntityEntryData relationship;
};
void WriteEntitySelector(ChunkFileWriter& w, const EntitySelectorData& d);
// A selector of primary kind primary, without steps.
inline EntitySelectorData EntitySelector(int8_t primary)
{
    EntitySelectorData d;
    d.primary = primary;
    return d;
}

// A typed object selector's record (a point's: version 1, object type 67): the primary (7 names the object
// chosen in data) and that object. Every member has an initialiser, so a brace list may name the primary alone.
struct ObjectSelectorData
{
    uint32_t primary = 7;
    EntityRef object{};
    uint32_t version = 1;
};
void WriteObjectSelector(ChunkFileWriter& w, const ObjectSelectorData& d);

// The entity-template selector's record: the primary and the template chosen in data; with
// byEntity, an entity selector whose entity's template is taken instead.
struct TemplateSelectorData
{
    uint32_t primary = 7;
    EntityRef object;
    bool byEntity = false;
    EntitySelectorData entity;
    uint32_t version = 2;
};
void WriteTemplateSelector(ChunkFileWriter& w, const TemplateSelectorData& d);

// ---- Records written field by field ----
// A record's fields are named once, in record order, in one WriteEntityActionRecord call. Numbers are written by
// their width and strings as names; a record type by its writer in kFieldWriter, where the header that declares the
// type adds its row; steps of the caller's own (a count, a branch by version) are callables taking the writer.

template <class T> inline constexpr std::nullptr_t kFieldWriter = nullptr;
template <> inline constexpr auto kFieldWriter<ArgumentData> = &WriteArgument;
template <> inline constexpr auto kFieldWriter<EntityEntryData> = &WriteEntityEntry;
template <> inline constexpr auto kFieldWriter<EntitySelectorData> = &WriteEntitySelector;
template <> inline constexpr auto kFieldWriter<ObjectSelectorData> = &WriteObjectSelector;
template <> inline constexpr auto kFieldWriter<TemplateSelectorData> = &WriteTemplateSelector;
// A plain reference.
template <> inline constexpr auto kFieldWriter<EntityRef> = &WriteEntityRef;

template <class T> void WriteField(ChunkFileWriter& w, const T& field)
{
    if constexpr (std::is_same_v<T, int32_t>) {
        w.S32(field);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        w.U32(field);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        w.U8(field);
    } else if constexpr (std::is_same_v<T, float>) {
        w.F32(field);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.Name(field);
    } else if constexpr (!std::is_null_pointer_v<std::remove_cv_t<decltype(kFieldWriter<T>)>>) {
        // Before the steps: a script object is a callable too, and its writer writes an empty one as none.
        kFieldWriter<T>(w, field);
    } else if constexpr (std::invocable<const T&, ChunkFileWriter&>) {
        field(w);
    } else {
        static_assert(
            requires { std::tuple_size<T>::value; }, "a field with no writer");
        for (const auto& each : field) {
            WriteField(w, each);
        }
    }
}

template <class... Fields> void WriteFields(ChunkFileWriter& w, const Fields&... fields)
{
    (WriteField(w, fields), ...);
}

// Fields a record holds from version `from` on: written when frame's version reaches it.
template <class... Fields> auto Since(const ActionFrameData& frame, uint32_t from, const Fields&... fields)
{
    return [&frame, from, &fields...](ChunkFileWriter& w) {
        if (frame.version >= from) {
            WriteFields(w, fields...);
        }
    };
}

// A whole action record: the type id, the frame, the fields in record order, the own block's end.
template <class... Fields>
void WriteEntityActionRecord(ChunkFileWriter& w, int32_t typeId, const ActionFrameData& frame, const Fields&... fields)
{
    BeginActionRecord(w, typeId, frame);
    WriteFields(w, fields...);
    w.EndBlock();
}

// The spawn statement's fields, in the order of its record.
struct EntitySpawnData
{
    ActionFrameData frame{18};
    TemplateSelectorData entityTemplate;
    int32_t placement = 3;
    ObjectSelectorData spawnPoint;
    EntitySelectorData source;
    std::string sourceNode;
    ArgumentData sourceNodeIndex;
    ArgumentData speed;
    EntitySelectorData aimEntity = EntitySelector(0);
    std::string aimNode;
    ArgumentData aimNodeIndex;
    ArgumentData maxHeadingTurn;
    ArgumentData maxPitchTurn;
    uint8_t failBeyondLimits = 0;
    uint8_t activate = 1;
    uint8_t storeResult = 0;
    int32_t tempObject = 0;
    ArgumentData headingSpread;
    ArgumentData pitchSpread;
    int32_t leadTarget = 0;
    ArgumentData lobGravity;
    ArgumentData headingOffset;
    ArgumentData pitchOffset;
    ArgumentData rollOffset;
    int32_t aim = 0;
    ObjectSelectorData aimPoint;
    uint8_t highLob = 0;
    uint8_t lobCorrection = 0;
    ArgumentData primaryController;
    ArgumentData entityHeading;
    ArgumentData entityPitch;
    // From version 17 on.
    ArgumentData entityRoll;
    ArgumentData launchHeading;
    ArgumentData launchPitch;
    ArgumentData fadeInTime;
    ArgumentData forwardOffset;
    // From version 16 on.
    uint8_t raiseByColliderHeight = 0;
    // From version 18 on.
    EntityRef geomTemplate;
};
// The spawn statement as a polymorphic object: type id, then its record.
void WriteEntitySpawn(ChunkFileWriter& w, const EntitySpawnData& d);

// The activation statement's fields, in the order of its record.
struct EntityActivateData
{
    ActionFrameData frame{3};
    EntitySelectorData entity;
    uint32_t categoryMask = 0;
    int32_t operation = 0;
    ArgumentData time;
    int32_t targetMode = 1;
};
void WriteEntityActivate(ChunkFileWriter& w, const EntityActivateData& d);

// ---- Appearance, look-at, curve-target and decal statements ----

constexpr int32_t kDecalSpawnTypeId = 165;
constexpr int32_t kEntitySetScaleTypeId = 205;
constexpr int32_t kEntitySetLookAtTargetTypeId = 283;
constexpr int32_t kEntitySetSkinTypeId = 308;
constexpr int32_t kEntitySubGeomOpTypeId = 448;
constexpr int32_t kEntitySetGeomCurveTargetTypeId = 472;
constexpr int32_t kEntitySetOpacityTypeId = 666;

// The skin statement's fields, in the order of its record. Version 6 writes the skin as a plain reference
// (skin.object), later versions the skin selector's record; the sub-geometry comes from version 8 on.
struct EntitySetSkinData
{
    ActionFrameData frame{8};
    EntitySelectorData entity;
    ArgumentData skinIndex;
    ArgumentData materialSetIndex;
    ArgumentData surfaceSetIndex;
    EntitySelectorData source;
    ObjectSelectorData skin{1, {}, 2};
    int32_t mode = 0;
    ArgumentData blendTime;
    ArgumentData subGeom;
};
void WriteEntitySetSkin(ChunkFileWriter& w, const EntitySetSkinData& d);

struct EntitySetScaleData
{
    ActionFrameData frame{4};
    EntitySelectorData entity;
    ArgumentData scale;
    int32_t mode = 0;
};
void WriteEntitySetScale(ChunkFileWriter& w, const EntitySetScaleData& d);

struct EntitySetOpacityData
{
    ActionFrameData frame{4};
    EntitySelectorData entity;
    ArgumentData opacity;
};
void WriteEntitySetOpacity(ChunkFileWriter& w, const EntitySetOpacityData& d);

struct EntitySubGeomOpData
{
    ActionFrameData frame{2};
    EntitySelectorData entity;
    ArgumentData subGeom;
    ObjectSelectorData point;
    EntitySelectorData attractor;
    std::string node;
    int32_t operation = 0;
    ArgumentData value;
    ArgumentData fadeTime;
};
void WriteEntitySubGeomOp(ChunkFileWriter& w, const EntitySubGeomOpData& d);

struct EntitySetLookAtTargetData
{
    ActionFrameData frame{2};
    EntitySelectorData entity;
    EntityEntryData category;
    int32_t mode = 0;
    EntityRef object;
    EntitySelectorData target;
    std::string node;
};
void WriteEntitySetLookAtTarget(ChunkFileWriter& w, const EntitySetLookAtTargetData& d);

struct EntitySetGeomCurveTargetData
{
    ActionFrameData frame{3};
    EntitySelectorData entity;
    int32_t subGeom = 0;
    int32_t mode = 0;
    ObjectSelectorData point;
    EntitySelectorData target;
    std::string node;
};
void WriteEntitySetGeomCurveTarget(ChunkFileWriter& w, const EntitySetGeomCurveTargetData& d);

struct DecalSpawnData
{
    ActionFrameData frame{3};
    uint8_t randomRotation = 1;
    float size = 0.1f;
    EntityRef material;
    ArgumentData angle;
};
void WriteDecalSpawn(ChunkFileWriter& w, const DecalSpawnData& d);

} // namespace snowtools
