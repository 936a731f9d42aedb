// Seeds of the game-flow expression fuzz target (fuzz/ExpressionFuzz.cpp): for each class of its table a
// record of every version its reader takes, naming the harness's functions, machines, states and messages,
// and a few records the reader refuses. Each family that joins the target's table adds its seeds here.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/EntityValueWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/TextWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace snowtools;

namespace {

// The harness's table: the index of each class in fuzz/ExpressionFuzz.cpp's kClasses.
enum ClassIndex : uint8_t
{
    kBreak,
    kReturn,
    kFunctionCall,
    kLog,
    kChangeState,
    kStateFunction,
    kParentHandler,
    kEntryParameter,
    kObjectSlot,
    kObjectList,
    kConstant,
    kVariable,
    kExternalVariable,
    kEventVar,
    kEnumerationEntry,
    kRandomNumber,
    kStateTimer,
    kObjectIsValid,
    kObjectHasRelation,
    kObjectHasCategory,
    kObjectCompare,
    kStringCompare,
    kStringIndex,
    kEntityIsValid,
    kEntityIsActive,
    kEntityIsLocallyControlled,
    kEntityIsAttacking,
    kEntityIsInFluid,
    kEntityPrimaryController,
    kEntityHasAnimation,
    kEntityCurrAnimOffset,
    kEntityVelocity,
    kEntityVariable,
    kEntityConstant,
    kEntityTimeSince,
    kEntityHasVariables,
    kEntityHasConstants,
    kEntityHasTimeSince,
    kSetRelationship,
    kForEachRelationship,
    kPointValue,
    kEntityPathDirection,
    kEntityPathDistance,
    kEntityDistance,
    kEntityDirection,
};

// Mode bits of the harness.
constexpr uint8_t kReadTwice = 1;
constexpr uint8_t kEventsOff = 2;
constexpr uint8_t kWithText = 4;

RefData Harness(int16_t typeId, uint32_t high, uint32_t low)
{
    RefData ref;
    ref.typeId = typeId;
    ref.high = high;
    ref.low = low;
    ref.name = "Harness";
    return ref;
}

const RefData kLoops = Harness(116, 0x116, 1);
const RefData kRecursive = Harness(116, 0x116, 2);
const RefData kMachineM = Harness(182, 0x182, 1);
const RefData kMachineD = Harness(182, 0x182, 2);
const RefData kMessages = Harness(171, 0x171, 1);

// The seed: class and mode, then the record as it stands after the file header and the type id.
std::vector<uint8_t> Seed(ClassIndex index, uint8_t mode, const ScriptObject& record)
{
    ChunkFileWriter w;
    w.Header();
    record(w);
    std::vector<uint8_t> bytes{static_cast<uint8_t>(index), mode};
    bytes.insert(bytes.end(), w.Data().begin() + 12, w.Data().end());
    return bytes;
}

ScriptCallData Arguments(int count, ScriptObject params = {})
{
    ScriptCallData call;
    for (int i = 0; i < count; ++i) {
        call.arguments.push_back(NumberObject(static_cast<float>(i) + 0.5f));
    }
    call.params = params;
    return call;
}

ScriptObject Params()
{
    EntrySelectorData moved;
    moved.kind = 2;
    moved.offset = NumberObject(1.7f);
    EntrySelectorData fixed;
    fixed.enumeration = kMessages;
    fixed.sub = 0x10006;
    return EventParamsObject({EntitySelectorObject(1), {}, EntitySelectorObject(9)}, {moved, fixed});
}

EntrySelectorData Message(uint32_t index, ScriptObject offset = {})
{
    EntrySelectorData e;
    e.enumeration = kMessages;
    e.sub = 0x10000u | index;
    e.offset = offset;
    return e;
}

// A string-table text naming entry sub of a table the harness does not have.
ScriptObject Text(uint32_t sub)
{
    return [=](ChunkFileWriter& w) {
        StringTableValueData value;
        value.table = Harness(kStringTableTypeId, 0x284, 1);
        value.entry = sub;
        WriteStringTableValue(w, value);
    };
}

// The entity classes' enumerations (load flag set: they live in the input factory's parent) and entities.
RefData Keys(uint32_t low)
{
    RefData ref = Harness(171, 0x171, low);
    ref.load = true;
    return ref;
}
constexpr uint32_t kNumbers = 0x20;
constexpr uint32_t kClocks = 0x21;
constexpr uint32_t kMoves = 0x22;
constexpr uint32_t kArms = 0x23;
constexpr uint32_t kLinks = 0x24;
constexpr uint32_t kCrowd = 0x25;
constexpr uint32_t kUnlisted = 0x26;

EntrySelectorData Key(uint32_t low, int entry, ScriptObject offset = {})
{
    EntrySelectorData e;
    e.enumeration = Keys(low);
    e.sub = entry >= 0 ? 0x10000u | static_cast<uint32_t>(entry) : 0;
    e.offset = offset;
    return e;
}

// The equipped entity (the run's third object) and its neighbour (the fourth).
EntitySelectorData Equipped()
{
    return EntitySelector(3);
}
EntitySelectorData Neighbour()
{
    return EntitySelector(4);
}

// The equipped entity's hand, indexed, to its neighbour's muzzle, in its model's frame.
EntityDistanceData DistanceNodes()
{
    EntityDistanceData d;
    d.source = Equipped();
    d.target = Neighbour();
    d.sourceNode = "Hand";
    d.sourceIndex = NumberObject(-1.0f);
    d.targetNode = "Muzzle";
    d.modelFrame = true;
    return d;
}
// From the equipped entity to the fourth object as a point (target 1), the transform (2) or the mesh (3).
EntityDistanceData DistanceTo(int32_t target, int32_t measure, bool squared)
{
    EntityDistanceData d;
    d.source = Equipped();
    d.point.primary = 4;
    d.targetKind = target;
    d.measure = measure;
    d.squared = squared;
    return d;
}

// The equipped entity's hand, indexed, to its neighbour's muzzle, lobbed high.
EntityDirectionData DirectionLob()
{
    EntityDirectionData d;
    d.result = 1;
    d.source = Equipped();
    d.target = Neighbour();
    d.targetKind = 1;
    d.sourceNode = "Hand";
    d.sourceIndex = NumberObject(2.7f);
    d.targetNode = "Muzzle";
    d.speed = NumberObject(20.0f);
    d.gravityScale = NumberObject(1.0f);
    d.highArc = true;
    d.lobAdjust = true;
    return d;
}
// Led toward the neighbour, aimed beside it by its radius.
EntityDirectionData DirectionLed()
{
    EntityDirectionData d = DirectionLob();
    d.result = 0;
    d.lead = 1;
    d.gravityScale = {};
    d.offsetKind = 2;
    d.offsetAngle = NumberObject(90.0f);
    return d;
}
// From the equipped entity toward a target kind, the fourth object as the point, the current camera.
EntityDirectionData DirectionAt(int32_t target, int32_t result, bool local)
{
    EntityDirectionData d;
    d.result = result;
    d.source = Equipped();
    d.targetKind = target;
    d.point.primary = 4;
    d.localFrame = local;
    d.offsetKind = 1;
    d.offset = NumberObject(2.0f);
    d.cameraKind = 6;
    return d;
}

struct NamedSeed
{
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<NamedSeed> Seeds()
{
    const ScriptObject loop = WhileObject(NumberObject(1.0f), {BreakObject()});
    return {
        {"break.bin", Seed(kBreak, 0, BreakObject())},
        {"break_disabled.bin", Seed(kBreak, kReadTwice, BreakObject(true))},
        {"return.bin", Seed(kReturn, 0, ReturnObject(BinaryObject(8, NumberObject(1.0f), NumberObject(2.0f))))},
        {"return_empty.bin", Seed(kReturn, kReadTwice, ReturnObject({}))},
        {"call_loops.bin", Seed(kFunctionCall, 0, FunctionCallObject(kLoops, Arguments(3)))},
        {"call_ten_arguments.bin", Seed(kFunctionCall, kWithText, FunctionCallObject(kLoops, Arguments(10, Params())))},
        {"call_recursive.bin", Seed(kFunctionCall, 0, FunctionCallObject(kRecursive, Arguments(1)))},
        {"call_events_off.bin", Seed(kFunctionCall, kEventsOff, FunctionCallObject(kLoops, Arguments(8, Params())))},
        {"call_missing.bin", Seed(kFunctionCall, 0, FunctionCallObject(RefData{}, Arguments(2)))},
        {"call_argument_loop.bin",
         Seed(kFunctionCall, 0, FunctionCallObject(kLoops, ScriptCallData{{loop, BreakObject()}, -1, {}}))},
        {"log.bin", Seed(kLog, 0, LogObject("hello", 3, {NumberObject(1.0f), {}, NumberObject(2.0f)}))},
        {"log_long.bin", Seed(kLog, kReadTwice, LogObject(std::string(300, 'x'), 0, {}))},
        {"change_state.bin",
         Seed(kChangeState, 0, ChangeStateObject(SubRefData{kMachineM, 0x10002}, NumberObject(0.5f), Arguments(2)))},
        {"change_state_override.bin",
         Seed(kChangeState, kWithText,
              ChangeStateObject(SubRefData{kMachineM, 0x10001}, {}, Arguments(8, Params()), true))},
        {"change_state_own.bin",
         Seed(kChangeState, kReadTwice,
              ChangeStateObject(SubRefData{kMachineD, 0x20000}, NumberObject(-1.0f), {}, true))},
        {"state_function.bin",
         Seed(kStateFunction, 0, StateFunctionCallObject(SubRefData{kMachineM, 0x10000}, Arguments(4, Params())))},
        {"state_function_wrong_tag.bin",
         Seed(kStateFunction, 0, StateFunctionCallObject(SubRefData{kMachineM, 0x20000}, Arguments(1)))},
        {"parent_handler.bin", Seed(kParentHandler, kWithText, ParentHandlerObject(Arguments(3, Params())))},
        {"parent_handler_events_off.bin", Seed(kParentHandler, kEventsOff, ParentHandlerObject())},
        {"entry_parameter.bin", Seed(kEntryParameter, 0, SetEventEnumParamObject(Message(5, NumberObject(2.9f)), 1))},
        {"entry_parameter_v1.bin", Seed(kEntryParameter, kReadTwice, SetEventEnumParamObject(Message(6), 0, 1))},
        {"entry_parameter_outside.bin", Seed(kEntryParameter, 0, SetEventEnumParamObject(EntrySelectorData{0}, 2))},
        {"object_slot.bin", Seed(kObjectSlot, 0, SetEventObjectObject(3, EntitySelectorObject(1)))},
        {"object_slot_outside.bin", Seed(kObjectSlot, 0, SetEventObjectObject(-1, EntitySelectorObject(2)))},
        {"object_list.bin", Seed(kObjectList, 0,
                                 SetEventObjectArrayObject(9, {EntitySelectorObject(1), {}, EntitySelectorObject(6)},
                                                           NumberObject(2.0f)))},
        {"object_list_outside.bin",
         Seed(kObjectList, kReadTwice, SetEventObjectArrayObject(0, {EntitySelectorObject(1)}, NumberObject(-1.5f)))},
        // Data values. Event variables and the state timer are set inside the delivery with what they read.
        {"constant.bin", Seed(kConstant, 0, ValConstantObject(Harness(123, 0x123, 1)))},
        {"variable.bin", Seed(kVariable, kReadTwice, ValVariableObject(RefData{}))},
        {"external_variable.bin", Seed(kExternalVariable, 0, ValExternalVariableObject(Harness(357, 0x357, 1)))},
        {"event_argument.bin", Seed(kEventVar, 0, ValEventVarObject(0, 12))},
        {"event_local.bin", Seed(kEventVar, kReadTwice, ValEventVarObject(1, -3))},
        {"event_handled.bin", Seed(kEventVar, kEventsOff, ValEventVarObject(2, 99))},
        {"event_other.bin", Seed(kEventVar, 0, ValEventVarObject(7, 3))},
        {"enumeration_entry.bin",
         Seed(kEnumerationEntry, 0, ValEnumerationEntryObject(Message(2, NumberObject(2.9f))))},
        {"enumeration_entry_past.bin",
         Seed(kEnumerationEntry, 0, ValEnumerationEntryObject(Message(6, NumberObject(5.0f))))},
        {"enumeration_entry_param.bin", Seed(kEnumerationEntry, 0, ValEnumerationEntryObject(EntrySelectorData{2}))},
        {"random_range.bin",
         Seed(kRandomNumber, 0, ValRandomNumberObject(1, true, NumberObject(2.0f), NumberObject(5.0f)))},
        {"random_spread.bin",
         Seed(kRandomNumber, kReadTwice, ValRandomNumberObject(2, false, NumberObject(10.0f), NumberObject(2.0f)))},
        {"random_limits.bin",
         Seed(kRandomNumber, 0,
              ValRandomNumberObject(2, true, NumberObject(2147483648.0f), NumberObject(-2147483648.0f)))},
        {"random_nested.bin",
         Seed(kRandomNumber, 0,
              ValRandomNumberObject(1, false, ValRandomNumberObject(2, true, {}, NumberObject(3.0f)), {}))},
        {"state_timer.bin", Seed(kStateTimer, 0, ValStateTimerObject())},
        {"object_valid.bin", Seed(kObjectIsValid, 0, ValObjectIsValidObject(EntitySelectorObject(1)))},
        {"object_relation.bin",
         Seed(kObjectHasRelation, 0, ValObjectHasRelationObject(EntitySelectorObject(2), Message(1), true))},
        {"object_category.bin",
         Seed(kObjectHasCategory, kReadTwice, ValObjectHasCategoryObject(EntitySelectorObject(1), Message(3)))},
        {"object_compare.bin",
         Seed(kObjectCompare, 0, ValObjectCompareObject(EntitySelectorObject(1), EntitySelectorObject(11)))},
        {"object_compare_v2.bin", Seed(kObjectCompare, 0, ValObjectCompareObject({}, {}, 2))},
        {"string_compare.bin", Seed(kStringCompare, kWithText, ValStringCompareObject(Text(1), Text(2), true, false))},
        {"string_compare_v1.bin",
         Seed(kStringCompare, kReadTwice, ValStringCompareObject(Text(1), {}, false, true, 1))},
        {"string_index.bin", Seed(kStringIndex, 0, ValStringIndexObject(Harness(284, 0x284, 1), 0x10007))},
        // Refused records: another own version, a statement block of version 2, an array the block cannot hold.
        {"refused_version.bin", Seed(kReturn, 0, ScriptRecord(kReturnTypeId, 2, ScriptBase::kAction, {}))},
        {"refused_base.bin",
         Seed(kBreak, 0, ScriptRecord(kBreakTypeId, 1, ScriptBase::kAction, {}, false, ScriptFrameVersions{2, 1, 1}))},
        {"refused_count.bin",
         Seed(kFunctionCall, 0, FunctionCallObject(kLoops, ScriptCallData{{NumberObject(1.0f)}, 0x40000000, {}}))},
    };
}

std::vector<NamedSeed> EntitySeeds()
{
    TemplateSelectorData ownTemplate;
    ownTemplate.byEntity = true;
    ownTemplate.entity = Equipped();
    EntrySelectorData none;
    none.kind = 0;
    const ScriptObject loopBody = SetEventObjectObject(2, EntitySelectorObject(10));
    return {
        {"entity_valid.bin", Seed(kEntityIsValid, 0, EntityIsValidObject(Equipped(), TemplateSelectorData{}, 1))},
        {"entity_valid_template.bin",
         Seed(kEntityIsValid, kReadTwice, EntityIsValidObject(Equipped(), ownTemplate, 1))},
        {"entity_active.bin", Seed(kEntityIsActive, 0, EntityIsActiveObject(Neighbour()))},
        {"entity_local.bin", Seed(kEntityIsLocallyControlled, 0, EntityIsLocallyControlledObject(Equipped()))},
        {"entity_attacking.bin", Seed(kEntityIsAttacking, 0, EntityIsAttackingObject(Equipped(), Key(kArms, 0), 1))},
        {"entity_attacking_partial.bin",
         Seed(kEntityIsAttacking, 0, EntityIsAttackingObject(Equipped(), Key(kArms, -1), 2))},
        {"entity_attacking_no_key.bin", Seed(kEntityIsAttacking, 0, EntityIsAttackingObject(Equipped(), none, 3))},
        {"entity_fluid.bin", Seed(kEntityIsInFluid, 0, EntityIsInFluidObject(Equipped(), ""))},
        {"entity_fluid_node.bin", Seed(kEntityIsInFluid, kReadTwice, EntityIsInFluidObject(Equipped(), "Muzzle"))},
        {"entity_fluid_unknown_node.bin", Seed(kEntityIsInFluid, 0, EntityIsInFluidObject(Neighbour(), "Fin"))},
        {"entity_primary.bin", Seed(kEntityPrimaryController, 0, EntityPrimaryControllerObject(Equipped(), 0))},
        {"entity_primary_previous.bin",
         Seed(kEntityPrimaryController, 0, EntityPrimaryControllerObject(Equipped(), 1))},
        {"entity_primary_other.bin", Seed(kEntityPrimaryController, 0, EntityPrimaryControllerObject(Equipped(), 2))},
        {"entity_animation.bin", Seed(kEntityHasAnimation, 0, EntityHasAnimationObject(Equipped(), Key(kMoves, 0)))},
        {"entity_animation_any.bin",
         Seed(kEntityHasAnimation, 0, EntityHasAnimationObject(Equipped(), Key(kMoves, -1)))},
        {"entity_animation_moved.bin",
         Seed(kEntityHasAnimation, 0, EntityHasAnimationObject(Equipped(), Key(kMoves, 0, NumberObject(2.5f))))},
        {"entity_animation_offset.bin", Seed(kEntityCurrAnimOffset, 0, EntityCurrAnimOffsetObject(Equipped()))},
        {"entity_velocity_heading.bin", Seed(kEntityVelocity, 0, EntityVelocityObject(Equipped(), 3))},
        {"entity_velocity_pitch.bin", Seed(kEntityVelocity, 0, EntityVelocityObject(Equipped(), 4))},
        {"entity_velocity_forward.bin", Seed(kEntityVelocity, kReadTwice, EntityVelocityObject(Equipped(), 6))},
        {"entity_velocity_outside.bin", Seed(kEntityVelocity, 0, EntityVelocityObject(Equipped(), 10))},
        {"point_value_heading.bin", Seed(kPointValue, 0, PointValueObject(0, 0))},
        {"point_value_participant_z.bin", Seed(kPointValue, kReadTwice, PointValueObject(0, 5, ObjectSelectorData{3}))},
        {"point_value_transform_roll.bin", Seed(kPointValue, 0, PointValueObject(1, 2))},
        {"point_value_outside.bin", Seed(kPointValue, 0, PointValueObject(2, 7))},
        {"path_direction_heading.bin", Seed(kEntityPathDirection, 0, EntityPathDirectionObject(Equipped(), 0, 1))},
        {"path_direction_roll_back.bin",
         Seed(kEntityPathDirection, kReadTwice, EntityPathDirectionObject(Equipped(), 2, 0, 9))},
        {"path_direction_no_path.bin", Seed(kEntityPathDirection, 0, EntityPathDirectionObject(Neighbour(), 3, 5))},
        {"path_distance_given.bin",
         Seed(kEntityPathDistance, 0, EntityPathDistanceObject(Equipped(), 3, 3, NumberObject(2.5f)))},
        {"path_distance_horizontal.bin",
         Seed(kEntityPathDistance, kReadTwice, EntityPathDistanceObject(Equipped(), 1, 0))},
        {"distance_nodes_model_frame.bin", Seed(kEntityDistance, 0, EntityDistanceObject(DistanceNodes()))},
        {"distance_point_squared.bin", Seed(kEntityDistance, kReadTwice, EntityDistanceObject(DistanceTo(1, 4, true)))},
        {"distance_transform_z.bin", Seed(kEntityDistance, 0, EntityDistanceObject(DistanceTo(2, 2, false)))},
        {"distance_mesh_height.bin", Seed(kEntityDistance, 0, EntityDistanceObject(DistanceTo(3, 3, true)))},
        {"distance_outside.bin", Seed(kEntityDistance, 0, EntityDistanceObject(DistanceTo(8, 11, false)))},
        {"direction_lob_v11.bin", Seed(kEntityDirection, 0, EntityDirectionObject(DirectionLob()))},
        {"direction_led_radius_v10.bin", Seed(kEntityDirection, kReadTwice, EntityDirectionObject(DirectionLed(), 10))},
        {"direction_camera_local.bin", Seed(kEntityDirection, 0, EntityDirectionObject(DirectionAt(4, 0, true)))},
        {"direction_point_v9.bin", Seed(kEntityDirection, 0, EntityDirectionObject(DirectionAt(2, 1, false), 9))},
        {"direction_transform_gravity.bin", Seed(kEntityDirection, 0, EntityDirectionObject(DirectionAt(3, 4, true)))},
        {"direction_roll.bin", Seed(kEntityDirection, 0, EntityDirectionObject(DirectionAt(7, 2, false)))},
        {"path_distance_outside.bin", Seed(kEntityPathDistance, 0, EntityPathDistanceObject(Neighbour(), 7, 9))},
        {"entity_variable.bin", Seed(kEntityVariable, 0, EntityVariableObject(Equipped(), Key(kNumbers, 1)))},
        {"entity_variable_moved.bin",
         Seed(kEntityVariable, 0, EntityVariableObject(Equipped(), Key(kNumbers, 0, NumberObject(2.0f))))},
        {"entity_variable_unlisted.bin", Seed(kEntityVariable, 0, EntityVariableObject(Equipped(), Key(kUnlisted, 0)))},
        {"entity_constant.bin", Seed(kEntityConstant, kReadTwice, EntityConstantObject(Equipped(), Key(kNumbers, 2)))},
        {"entity_time_since.bin", Seed(kEntityTimeSince, 0, EntityTimeSinceObject(Equipped(), Key(kClocks, 1)))},
        {"entity_time_since_none.bin", Seed(kEntityTimeSince, 0, EntityTimeSinceObject(Neighbour(), Key(kClocks, -1)))},
        {"entity_has_variables.bin",
         Seed(kEntityHasVariables, 0, EntityHasVariablesObject(Equipped(), Keys(kNumbers)))},
        {"entity_has_variables_none.bin",
         Seed(kEntityHasVariables, 0, EntityHasVariablesObject(Equipped(), RefData{}))},
        {"entity_has_constants.bin",
         Seed(kEntityHasConstants, 0, EntityHasConstantsObject(Equipped(), Keys(kNumbers)))},
        {"entity_has_time_since.bin",
         Seed(kEntityHasTimeSince, 0, EntityHasTimeSinceObject(Equipped(), Key(kClocks, -1)))},
        {"relationship_set.bin", Seed(kSetRelationship, 0,
                                      SetObjectRelationshipObject(EntityRelationshipObject(Equipped(), Key(kLinks, 1)),
                                                                  EntitySelectorObject(Neighbour())))},
        {"relationship_clear.bin",
         Seed(kSetRelationship, kReadTwice,
              SetObjectRelationshipObject(EntityRelationshipObject(Equipped(), Key(kLinks, 0)), {}))},
        {"relationship_template.bin",
         Seed(kSetRelationship, 0,
              SetObjectRelationshipObject(EntityTemplateRelationshipObject(7, EntityRef{}, Key(kLinks, 2)),
                                          EntitySelectorObject(Equipped())))},
        {"relationship_loop.bin",
         Seed(kForEachRelationship, 0,
              ObjectForEachRelationshipObject(EntitySelectorObject(Equipped()), Key(kLinks, 0), {loopBody}))},
        {"relationship_loop_v1.bin",
         Seed(kForEachRelationship, 0,
              ObjectForEachRelationshipObject(EntitySelectorObject(Equipped()), Key(kLinks, 0), {loopBody}, 1))},
        {"relationship_loop_crowd.bin",
         Seed(kForEachRelationship, kEventsOff,
              ObjectForEachRelationshipObject(EntitySelectorObject(Equipped()), Key(kCrowd, 0),
                                              {loopBody, BreakObject(true), ReturnObject(NumberObject(4.0f))}))},
        {"relationship_loop_template.bin",
         Seed(kForEachRelationship, kReadTwice,
              ObjectForEachRelationshipObject(TemplateSelectorObject(ownTemplate), Key(kLinks, 1), {BreakObject()}))},
        {"refused_entity_value.bin",
         Seed(kEntityVariable, 0, ScriptRecord(kEntityVariableTypeId, 1, ScriptBase::kLValue, {}))},
    };
}

bool WriteExpressionSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ExpressionFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    bool ok = true;
    for (const auto& seeds : {Seeds(), EntitySeeds()}) {
        for (const NamedSeed& seed : seeds) {
            ok = snowseeds::WriteSeed(folder, seed.name, seed.bytes) && ok;
        }
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Expression, WriteExpressionSeeds);
