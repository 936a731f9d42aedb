// Seeds of the game-flow expression fuzz target (fuzz/ExpressionFuzz.cpp): for each class of its table a
// record of every version its reader takes, naming the harness's functions, machines, states and messages,
// and a few records the reader refuses. Each family that joins the target's table adds its seeds here.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/CameraActionWriter.h"
#include "tools/testsupport/ControllerValueWriter.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/EntityQueryWriter.h"
#include "tools/testsupport/EntityValueWriter.h"
#include "tools/testsupport/MediaConsoleWriter.h"
#include "tools/testsupport/PlayerScriptWriter.h"
#include "tools/testsupport/SaveGameWriter.h"
#include "tools/testsupport/FlowWriter.h"
#include "tools/testsupport/LoadingWriter.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/ShowDialogWriter.h"
#include "tools/testsupport/TableWriter.h"
#include "tools/testsupport/TextWriter.h"
#include "tools/testsupport/UIValueWriter.h"
#include "tools/testsupport/UIActionWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace snowtools;

namespace {

// The harness's table: the index of each class in fuzz/ExpressionFuzz.cpp's kClasses.
enum ClassIndex : uint8_t
{
    // The enumerators have no explicit values, so kBreak is 0 and each later one is its
    // predecessor plus one: kSetRelationship is 38 and kUIListOp is 147. Seed stores this number
    // as the first byte of a file. Inserting, removing or swapping a name therefore changes the
    // class byte of everything after it, and has to happen in step with the harness's kClasses.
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
    kPlayCinematic,
    kPlayMovie,
    kPlay2dSound,
    kConsoleOp,
    kConsoleInfo,
    kDriveStatus,
    kWiiSnapshot,
    kPointValue,
    kSaveGameOp,
    kSaveGameValue,
    kMemCardStatus,
    kGameSetting,
    kUserOp,
    kUserStatus,
    kPlayerController,
    kPlayerEntity,
    kPlayerViewport,
    kPlayerWarp,
    kCameraFollow,
    kCameraNode,
    kCameraPoint,
    kCameraOp,
    kCameraVariable,
    kCameraIsValid,
    kCameraValue,
    kCameraFollow3rd,
    kCinematicInfo,
    kTriggerActivate,
    kPortalActivate,
    kViewportSetConfig,
    kEntitySoundFrequency,
    kKeyboardState,
    kMouseState,
    kInputOp,
    kCustomBasis,
    kMouseOp,
    kTableEntry,
    kTableInfo,
    kTableQuery,
    kSetStringValue,
    kTimerActivate,
    kEntityPathDirection,
    kEntityPathDistance,
    kEntityDistance,
    kEntityDirection,
    kEntityControllerVariable,
    kBipedControllerVariable,
    kFlyingControllerVariable,
    kRigidBodyControllerVariable,
    kPartialControllerVariable,
    kLookAtControllerVariable,
    kHasPartialController,
    kLoadMap,
    kLoadRegionSet,
    kObjectLoad,
    kMapLoading,
    kEntityScreenValue,
    kNavMeshDirection,
    kStatsTrackingOp,
    kStatsTrackingValue,
    kHeadset,
    kNetworkOp,
    kNetworkState,
    kLobbyConnection,
    kLobbySession,
    kLobbyStatus,
    kLobbyInfo,
    kLobbyOptions,
    kLobbyGame,
    kLobbyMail,
    kLobbyUser,
    kLobbyFriend,
    kLobbyScoreboard,
    kLobbyScoreboardRow,
    kLobbyConfigureGame,
    kLobbyFriendOp,
    kLobbyMailOp,
    kLobbyUserOp,
    kLobbyOp,
    kLobbyScoreboardOp,
    kShowDialog,
    kUIVisible,
    kUIEnabled,
    kUIMouseOver,
    kUIChecked,
    kUIOpacity,
    kUIGroupWrap,
    kUIScrollable,
    kUITextParam,
    kUIVar,
    kUIPosition,
    kUISize,
    kUITexCoord,
    kUIListInfo,
    kUISetText,
    kUISetFont,
    kUISetTextColor,
    kUISetOrigin,
    kUISetSprite,
    kUISetResizableSprite,
    kUISetFocus,
    kUIEffect,
    kUISetState,
    kUISendMessage,
    kUIFade,
    kUIEditBoxOp,
    kUIWidgetForEach,
    // As the last of 148 names this one is 147, which still fits the enum's uint8_t and the single
    // byte Seed gives it. A class added at the end of the harness's table goes after this line and
    // leaves the earlier indices, and the seeds already written with them, unchanged.
    kUIListOp,
};

// Mode bits of the harness.
constexpr uint8_t kReadTwice = 1;
// Each mode is a separate bit, so modes combine with a bitwise or: kWithServices | kWithText is 8
// | 4 = 12. A seed that passes 0 sets none of them. Seed writes the result as the second byte of
// the file.
constexpr uint8_t kEventsOff = 2;
constexpr uint8_t kWithText = 4;
// NetworkSeeds loops over 0 and this bit, so each of its records is written once without services
// and once with them.
constexpr uint8_t kWithServices = 8;

// Fills in the type id, the two id halves and a fixed name, and leaves the other fields of RefData
// at their defaults. Keys relies on this when it sets the load flag afterwards. In the calls here
// the high half spells the decimal type id in hexadecimal digits, such as 116 with 0x116.
RefData Harness(int16_t typeId, uint32_t high, uint32_t low)
{
    RefData ref;
    ref.typeId = typeId;
    ref.high = high;
    ref.low = low;
    // The same name goes into each reference, so it can't tell two of them apart. What separates
    // kLoops from kRecursive is only the low half, 1 against 2.
    ref.name = "Harness";
    return ref;
}

// These references are the names the records use to reach the harness's functions, state machines
// and messages. Type id, high and low have to agree with the objects the harness makes, or a call
// such as call_loops.bin would name nothing and behave like call_missing.bin, which passes an
// empty RefData on purpose.
const RefData kLoops = Harness(116, 0x116, 1);
const RefData kRecursive = Harness(116, 0x116, 2);
const RefData kMachineM = Harness(182, 0x182, 1);
const RefData kMachineD = Harness(182, 0x182, 2);
// Message and Params both take their entries from this enumeration. It shares type id 171 and high
// half 0x171 with the enumerations that Keys names, so the low half 1 is all that keeps it apart
// from 0x20 to 0x26.
const RefData kMessages = Harness(171, 0x171, 1);

// The seed: class and mode, then the record as it stands after the file header and the type id.
// An input operation of a version on the channel a value gives, B 1.0.
ScriptObject InputOp(uint32_t version, int32_t op, float channel = 2.0f)
{
    // The operands are the same whatever the version and operation are, so the seeds
    // input_op_v2.bin to input_op_v6.bin differ just in those two numbers. The channel is 2.0
    // unless the caller names another; input_op_all.bin passes -1.0.
    InputOpData d;
    d.version = version;
    d.op = op;
    d.channelSource = 2;
    d.channel = NumberObject(channel);
    d.b = NumberObject(1.0f);
    d.c = NumberObject(0.5f);
    return DoInputOpObject(d);
}

// Runs the record into a fresh writer behind a normal file header, cuts the front off and puts the
// class and mode bytes there instead. Seed(kFunctionCall, kWithText, ...) thus starts with the
// bytes 2 and 4. Nothing compares the index with the record, so the caller must pair them
// correctly: a mismatch would hand one class's bytes to another class's reader.
std::vector<uint8_t> Seed(ClassIndex index, uint8_t mode, const ScriptObject& record)
{
    ChunkFileWriter w;
    w.Header();
    // The record is called without a test for emptiness. The empty {} that many seeds use stands
    // for a missing nested operand; the outermost record always has to be a real one.
    record(w);
    // The 12 bytes skipped are the file header and the record's type id. The type id isn't needed
    // in the seed because the index byte already picks the class. If the header or the way a
    // record starts changed size, this number would have to follow, or the reader would begin in
    // the middle of a field.
    return snowseeds::Prefixed({static_cast<uint8_t>(index), mode}, w.Data().begin() + 12, w.Data().end());
}

// A table value naming its table by primary kind (the harness has no tables, so nothing resolves).
TableValueData TableValue(uint32_t version, uint32_t primary, ScriptObject number, int32_t kind = 0)
{
    // One number serves as both row and index, so a seed gives a single value and has it in both
    // places. In table_entry_v2.bin that is 1.9, a fraction, and in table_entry_v1.bin it is -1.0,
    // a negative one. The column stays 0.0.
    TableValueData v;
    v.version = version;
    v.primary = primary;
    v.row = number;
    v.column = NumberObject(0.0f);
    v.kind = kind;
    v.index = number;
    return v;
}

// A table query naming the run's first object, with a key, both filters and (from version 2) a compare event.
TableQueryData TableQuery(uint32_t version)
{
    // The same lists and blocks are filled in whatever the version, so table_query_v1.bin and
    // table_query_v3.bin start from equal data and differ in the version alone. There are two
    // columns but one direction, so the second column has no direction of its own.
    TableQueryData q;
    q.version = version;
    q.primary = 1;
    q.columns = {NumberObject(0.0f), NumberObject(1.0f)};
    q.directions = {NumberObject(-1.0f)};
    // The filters and the compare event are statement blocks, not plain values, so each number is
    // wrapped in a return statement. Both filters return the constant 1.0 and the compare event
    // the constant -1.0, which makes their answers independent of the row being looked at.
    q.rowFilter = {ReturnObject(NumberObject(1.0f))};
    q.resultFilter = {ReturnObject(NumberObject(1.0f))};
    q.compare = {ReturnObject(NumberObject(-1.0f))};
    return q;
}

// Makes count numeric arguments and an optional block of event parameters. The callers range from
// 1 argument to 10, so both short and long argument lists reach the function, state and
// parent-handler calls.
ScriptCallData Arguments(int count, ScriptObject params = {})
{
    ScriptCallData call;
    for (int i = 0; i < count; ++i) {
        // The values are the position plus one half: Arguments(3) gives 0.5, 1.5 and 2.5. Each
        // argument is therefore different, so a swapped or dropped one shows up in the result, and
        // none is a whole number.
        call.arguments.push_back(NumberObject(static_cast<float>(i) + 0.5f));
    }
    call.params = params;
    return call;
}

// The middle one of the three objects is left empty, so the list contains a gap between two filled
// places. The two entries are built differently: the first has kind 2 and an offset of 1.7 but no
// enumeration, the second names its enumeration and entry outright.
ScriptObject Params()
{
    EntrySelectorData moved;
    moved.kind = 2;
    moved.offset = NumberObject(1.7f);
    EntrySelectorData fixed;
    fixed.enumeration = kMessages;
    // This is the value Message(6) would compute, 0x10000 | 6, written out by hand.
    fixed.sub = 0x10006;
    return EventParamsObject({EntitySelectorObject(1), {}, EntitySelectorObject(9)}, {moved, fixed});
}

// Selects an entry of kMessages, optionally moved by an offset. entry_parameter.bin combines entry
// 5 with the offset 2.9, and enumeration_entry_past.bin combines entry 6 with 5.0. The offset is
// empty by default, which is different from an offset of 0.0.
EntrySelectorData Message(uint32_t index, ScriptObject offset = {})
{
    EntrySelectorData e;
    e.enumeration = kMessages;
    // The low 16 bits hold the index and the upper half holds the tag 1, so index 5 becomes
    // 0x10005. An index above 0xFFFF would run into the tag. The wrong-tag seed for state
    // functions uses 0x20000 to get a tag that doesn't match.
    e.sub = 0x10000u | index;
    e.offset = offset;
    return e;
}

// A string-table text naming entry sub of a table the harness does not have.
ScriptObject Text(uint32_t sub)
{
    // The lambda captures sub by value because it runs later, inside Seed, when this function has
    // already returned. A capture by reference would leave it reading a dead parameter.
    return [=](ChunkFileWriter& w) {
        StringTableValueData value;
        value.table = Harness(kStringTableTypeId, 0x284, 1);
        // The entry goes in exactly as passed, without the tag that Message adds. Callers use
        // small values such as 1 and 2 as well as tagged ones such as 0x10000 and 0x20001.
        value.entry = sub;
        WriteStringTableValue(w, value);
    };
}

// The entity classes' enumerations (load flag set: they live in the input factory's parent) and entities.
RefData Keys(uint32_t low)
{
    // The type id and high half match kMessages, so apart from the load flag only low tells these
    // enumerations from the messages and from one another. A new enumeration needs a low half that
    // isn't taken yet.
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
// Used by entity_variable_unlisted.bin to ask the equipped entity for a variable under an
// enumeration other than kNumbers, the one the other variable seeds use.
constexpr uint32_t kUnlisted = 0x26;

// The counterpart of Message for the entity enumerations. A negative entry means the enumeration
// as a whole: Key(kArms, -1) has sub 0, while Key(kArms, 0) has sub 0x10000 and names the first
// entry. The two must not be confused, since 0 as an argument and 0 as a sub mean different
// things.
EntrySelectorData Key(uint32_t low, int entry, ScriptObject offset = {})
{
    EntrySelectorData e;
    e.enumeration = Keys(low);
    // The sign is tested before the cast because -1 cast to uint32_t is 0xFFFFFFFF, which would
    // set all the bits of sub instead of clearing them. For a normal entry such as 2 the result is
    // 0x10002.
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
// The walker, the flyer and the watcher in the frame's object slots 4 to 6.
EntitySelectorData Walker()
{
    // The three made entities have the selector numbers 18, 22 and 23. They aren't consecutive, so
    // one can't be worked out from another by adding, although their object slots 4 to 6 are.
    return EntitySelector(18);
}
EntitySelectorData Flyer()
{
    return EntitySelector(22);
}
EntitySelectorData Watcher()
{
    return EntitySelector(23);
}

// The equipped entity's hand, indexed, to its neighbour's muzzle, in its model's frame.
EntityDistanceData DistanceNodes()
{
    // Names both ends by entity and node, and leaves the target kind, the measure and the squared
    // flag at their defaults. DistanceTo covers those three, so the two helpers together fill in
    // the different ways of describing a distance.
    EntityDistanceData d;
    d.source = Equipped();
    d.target = Neighbour();
    d.sourceNode = "Hand";
    // The index is negative here, whereas DirectionLob uses 2.7 for the same node. Between them
    // the node index is tried below zero and with a fraction.
    d.sourceIndex = NumberObject(-1.0f);
    d.targetNode = "Muzzle";
    d.modelFrame = true;
    return d;
}
// From the equipped entity to the fourth object as a point (target 1), the transform (2) or the mesh (3).
EntityDistanceData DistanceTo(int32_t target, int32_t measure, bool squared)
{
    // The point is filled in for each target kind, and no target entity is named. The kind and
    // measure are passed on without a range check, which distance_outside.bin uses to write kind 8
    // and measure 11.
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
    // This is the fullest of the direction records: both nodes, an index, a speed, a gravity scale
    // and both arc flags are set. DirectionLed copies it and changes a few fields, so an edit here
    // also changes direction_led_radius_v10.bin.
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
    // Starting from the lob keeps the source, target, nodes, index, speed of 20.0 and arc flags,
    // so only what differs is listed below.
    EntityDirectionData d = DirectionLob();
    d.result = 0;
    d.lead = 1;
    // Empty braces remove the operand that DirectionLob set. The record then has no gravity scale
    // at all, which is not the same as a scale of 0.0.
    d.gravityScale = {};
    // Offset kind 2 goes with an angle, here 90.0, and no offset amount is given. DirectionAt uses
    // kind 1 with an amount of 2.0 and no angle, so each of the two forms is written by one
    // helper.
    d.offsetKind = 2;
    d.offsetAngle = NumberObject(90.0f);
    return d;
}
// From the equipped entity toward a target kind, the fourth object as the point, the current camera.
EntityDirectionData DirectionAt(int32_t target, int32_t result, bool local)
{
    // Point, camera and offset are filled in whatever the target kind, so one helper can serve the
    // kinds 4, 2, 3 and 7 of its callers. No target entity, node or speed is set.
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

// One file to be written. The groups are all stored in the same folder, so a name may be used only
// once across them: two seeds with equal names would mean the same path, and only one could
// remain.
struct NamedSeed
{
    // The complete file name with its .bin ending, because WriteExpressionSeeds adds nothing to
    // it.
    std::string name;
    // The finished contents as Seed returns them, the class and mode bytes included.
    std::vector<uint8_t> bytes;
};

// Covers statements, calls and the plain data values. The index and the record builder in each
// entry must belong to the same class. The ending of a name tells what is special about it: a
// version such as _v1, _outside for a number beyond the range, or the prefix refused_ for a record
// the reader has to turn down.
std::vector<NamedSeed> Seeds()
{
    // The condition is the constant 1.0, so the break in the body is what ends the loop.
    // call_argument_loop.bin places it, followed by a second break, where a function argument
    // would normally be a value.
    const ScriptObject loop = WhileObject(NumberObject(1.0f), {BreakObject()});
    // Some numbers sit at a limit on purpose. random_limits.bin uses 2147483648, one more than the
    // largest int32_t, and -2147483648, which is exactly the smallest; both are powers of two, so
    // a float holds them exactly. refused_count.bin gives one argument but a count of 0x40000000,
    // far more than its block contains. log_long.bin repeats one character 300 times, so its
    // length doesn't fit in a byte.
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

// Covers the entity values, paths, distances, directions, relationships, tables, text assignment
// and timers. Most entries ask about Equipped(), which has the parts being asked for, and others
// ask Neighbour() or name an unknown node or entry to reach the answer for something absent.
std::vector<NamedSeed> EntitySeeds()
{
    // A template taken from an entity, here the equipped one itself. entity_valid_template.bin
    // thus compares the entity with its own template, while entity_valid.bin passes an untouched
    // TemplateSelectorData.
    TemplateSelectorData ownTemplate;
    ownTemplate.byEntity = true;
    ownTemplate.entity = Equipped();
    // Kind 0 is set explicitly, and entity_attacking_no_key.bin uses it as a selector without a
    // key. Key(kArms, -1) isn't a substitute, because it still names an enumeration.
    EntrySelectorData none;
    none.kind = 0;
    // The body shared by three of the relationship loops. It stores an object in slot 2 on each
    // pass, so the work of the loop leaves a trace outside it.
    const ScriptObject loopBody = SetEventObjectObject(2, EntitySelectorObject(10));
    // relationship_loop_crowd.bin has the longest body: it stores the object, meets a disabled
    // break and then returns 4.0. As the break is disabled, the return is the statement that
    // leaves the loop. relationship_loop_v1.bin repeats the body of relationship_loop.bin with
    // version 1, so those two differ in the layout alone. entity_animation_moved.bin starts at
    // entry 0 and moves by 2.5, a step that isn't a whole number.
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
        {"table_entry_v2.bin", Seed(kTableEntry, 0, TableEntryObject(TableValue(2, 3, NumberObject(1.9f))))},
        {"table_entry_v1.bin", Seed(kTableEntry, kReadTwice, TableEntryObject(TableValue(1, 7, NumberObject(-1.0f))))},
        {"table_info_v2.bin", Seed(kTableInfo, 0, TableInfoObject(TableValue(2, 2, NumberObject(0.0f), 1)))},
        {"table_info_v1.bin", Seed(kTableInfo, kEventsOff, TableInfoObject(TableValue(1, 7, NumberObject(2.0f), 2)))},
        {"table_query_v3.bin", Seed(kTableQuery, 0, TableQueryObject(TableQuery(3)))},
        {"table_query_v1.bin", Seed(kTableQuery, kReadTwice, TableQueryObject(TableQuery(1)))},
        // No assignable text class is made by data yet: a text value in the target slot is refused.
        {"set_string_value_v1.bin", Seed(kSetStringValue, 0, SetStringValueObject(Text(0x10000), Text(0x20001)))},
        {"set_string_value_empty.bin", Seed(kSetStringValue, kReadTwice, SetStringValueObject({}, {}))},
        {"timer_activate_start.bin", Seed(kTimerActivate, 0, TimerActivateObject(TimerSelector(1), 1, 1))},
        {"timer_activate_stop.bin", Seed(kTimerActivate, kReadTwice, TimerActivateObject(TimerSelector(7), 0, 2))},
    };
}

// The cinematic, movie and 2-D sound statements and the console services: every version each reader takes.
std::vector<NamedSeed> MediaConsoleSeeds()
{
    std::vector<NamedSeed> seeds;
    // The operation is tied to the version so that four seeds cover four operations as well:
    // version 2 writes operation 0 and version 5 writes operation 3. A combination such as version
    // 5 with operation 0 isn't produced.
    for (uint32_t version = 2; version <= 5; ++version) {
        PlayCinematicData d;
        d.operation = static_cast<int32_t>(version) - 2;
        d.streamedHigh = 0x5C;
        d.streamedLow = version;
        d.initiator = EntitySelectorObject(1);
        // The second parameter is left empty, so the list has a filled place and a missing one.
        d.params = {NumberObject(0.5f), {}};
        d.configGroup = NumberObject(0.0f);
        d.configEntry = NumberObject(1.0f);
        seeds.push_back({"cinematic_v" + std::to_string(version) + ".bin",
                         Seed(kPlayCinematic, 0, PlayCinematicObject(d, version))});
    }
    for (uint32_t version = 1; version <= 4; ++version) {
        PlayMovieData d;
        d.name = "Intro";
        // For the versions 1 to 4 the remainder is the version itself, so the modes 1 to 4 are
        // written. Mode 0 would come up only if the loop were extended to version 5.
        d.mode = static_cast<int32_t>(version) % 5;
        d.param = NumberObject(1.0f);
        d.configEntry = NumberObject(0.0f);
        // A default string-table value gives the movie a text record that is present but names no
        // particular table or entry. The lambda needs nothing from d, so it captures nothing.
        d.text = [](ChunkFileWriter& w) { WriteStringTableValue(w, StringTableValueData{}); };
        seeds.push_back({"movie_v" + std::to_string(version) + ".bin",
                         Seed(kPlayMovie, version == 4 ? kEventsOff : 0, PlayMovieObject(d, version))});
    }
    for (uint32_t version = 8; version <= 9; ++version) {
        // Unlike the cinematic loop, version and operation are crossed here: two versions times
        // three operations give six files, from sound_v8_op0.bin to sound_v9_op2.bin. The fade and
        // the pitch are set even for operations that may have no use for them.
        for (int32_t op = 0; op <= 2; ++op) {
            Play2dSoundData d;
            d.operation = op;
            d.fade = NumberObject(0.5f);
            d.pitch = NumberObject(12.0f);
            seeds.push_back({"sound_v" + std::to_string(version) + "_op" + std::to_string(op) + ".bin",
                             Seed(kPlay2dSound, 0, Play2dSoundObject(d, version))});
        }
    }
    for (uint32_t version = 1; version <= 5; ++version) {
        ConsoleOpData d;
        // Versions 1 to 4 use operation 31 and version 5 uses 32, so version 5 also brings in the
        // next operation number. The three operands have different values, 1.0, 0.5 and 0.25, so
        // they can be told apart.
        d.operation = version == 5 ? 32 : 31;
        d.a = NumberObject(1.0f);
        d.b = NumberObject(0.5f);
        d.c = NumberObject(0.25f);
        // Only the version 3 record gets the extra trailing values. They are set behind this test
        // so that the seeds of the other versions keep an empty trailing part.
        if (version == 3) {
            d.trailing = {0, 0, 0, 7};
        }
        seeds.push_back({"console_op_v" + std::to_string(version) + ".bin",
                         Seed(kConsoleOp, version == 5 ? kReadTwice : 0, ConsoleOpObject(d, version))});
    }
    // Each query becomes part of its file name, and the numbers come in neighbouring pairs. The
    // version 1 seed below uses query 26 and has no operand, unlike these four.
    for (int32_t query : {7, 8, 27, 28}) {
        seeds.push_back({"console_info_" + std::to_string(query) + ".bin",
                         Seed(kConsoleInfo, 0, ConsoleInfoObject(query, NumberObject(1.0f)))});
    }
    seeds.push_back({"console_info_v1.bin", Seed(kConsoleInfo, 0, ConsoleInfoObject(26, {}, 1))});
    seeds.push_back({"drive_status.bin", Seed(kDriveStatus, 0, DriveStatusObject(5))});
    // The first argument grows with the version: version * 3 - 1 gives 2, 5 and 8 for the versions
    // 1, 2 and 3. Each file thus carries a different value along with its layout.
    for (uint32_t version = 1; version <= 3; ++version) {
        seeds.push_back(
            {"snapshot_v" + std::to_string(version) + ".bin",
             Seed(kWiiSnapshot, 0,
                  WiiSnapshotObject(
                      static_cast<int32_t>(version) * 3 - 1, NumberObject(2.0f),
                      [](ChunkFileWriter& w) { WriteStringTableValue(w, StringTableValueData{}); }, version))});
    }
    return seeds;
}

// Covers saved games, storage, settings, users, players and input devices. The builders take their
// operands by position, with {} for one that is left out, so a value must stay in its place: in
// save_op_delete.bin the 0.0 is the fourth argument, after two empty ones.
std::vector<NamedSeed> SaveUserAndPlayerSeeds()
{
    // Shared by entries where an operand has to be present but its value is not the point, such as
    // the four operands of save_op_unknown.bin with operation 35.
    const ScriptObject one = NumberObject(1.0f);
    // The numbers outside a range are spread over the entries: volume code 7 in
    // setting_fader_outside.bin, key 107 in keyboard_outside.bin, user -1.0 and 16.0 in the user
    // seeds. The basis seeds go through the versions 2 to 6, and the number of components changes
    // too: one in basis_v2.bin, none in versions 3 to 5, and nine equal ones in basis_v6.bin.
    return {
        {"save_op_lock.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(10))},
        {"save_op_test_lock.bin", Seed(kSaveGameOp, kReadTwice, DoSaveGameOpObject(11))},
        {"save_op_profile_save.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(16, {}, NumberObject(0.0f)))},
        {"save_op_profile_load.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(3, {}, {}, NumberObject(-1.0f)))},
        {"save_op_delete.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(12, {}, {}, NumberObject(0.0f)))},
        {"save_op_region_set.bin",
         Seed(kSaveGameOp, 0, DoSaveGameOpObject(20, NumberObject(0.0f), {}, {}, NumberObject(1.0f)))},
        {"save_op_globals.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(25))},
        {"save_op_globals_reset.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(28))},
        {"save_op_damaged.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(29))},
        {"save_op_capture_v5.bin", Seed(kSaveGameOp, kReadTwice, DoSaveGameOpObject(27, one, one, one, {}, 5))},
        {"save_op_unknown.bin", Seed(kSaveGameOp, 0, DoSaveGameOpObject(35, one, one, one, one))},
        {"save_value_name.bin", Seed(kSaveGameValue, 0, ValSaveGameObject(16, {}, {}, Text(1)))},
        {"save_value_space.bin", Seed(kSaveGameValue, kReadTwice, ValSaveGameObject(8, {}, {}, Text(2)))},
        {"save_value_header.bin", Seed(kSaveGameValue, 0, ValSaveGameObject(14, one, NumberObject(2.0f)))},
        {"save_value_shared.bin", Seed(kSaveGameValue, 0, ValSaveGameObject(20))},
        {"storage_status.bin", Seed(kMemCardStatus, 0, ValMemCardStatusObject(0, 10))},
        {"storage_free.bin", Seed(kMemCardStatus, kReadTwice, ValMemCardStatusObject(3))},
        {"setting_volume.bin", Seed(kGameSetting, 0, ValGameSettingObject(1, {}, {}, 2))},
        {"setting_time_scale.bin", Seed(kGameSetting, 0, ValGameSettingObject(8, NumberObject(0.0f)))},
        {"setting_variable.bin", Seed(kGameSetting, kReadTwice, ValGameSettingObject(0, one, Message(2)))},
        {"setting_fader_outside.bin", Seed(kGameSetting, 0, ValGameSettingObject(5, {}, {}, 7))},
        {"user_sign_in.bin", Seed(kUserOp, 0, DoUserOpObject(0, NumberObject(4.0f)))},
        {"user_current.bin", Seed(kUserOp, kReadTwice, DoUserOpObject(1, NumberObject(-1.0f)))},
        {"user_status.bin", Seed(kUserStatus, 0, ValUserStatusObject(0, NumberObject(-1.0f)))},
        {"user_status_current.bin", Seed(kUserStatus, kReadTwice, ValUserStatusObject(6))},
        {"user_status_outside.bin", Seed(kUserStatus, 0, ValUserStatusObject(15, NumberObject(16.0f)))},
        {"player_probe.bin", Seed(kPlayerController, 0, DoPlayerAssignControllerObject(0))},
        {"player_bind.bin", Seed(kPlayerController, kReadTwice, DoPlayerAssignControllerObject(1))},
        {"player_release.bin", Seed(kPlayerController, 0, DoPlayerAssignControllerObject(2))},
        {"player_join_param.bin",
         Seed(kPlayerController, 0, DoPlayerAssignControllerObject(3, NumberObject(9.0f), NumberObject(0.5f)))},
        {"player_assign.bin",
         Seed(kPlayerController, 0, DoPlayerAssignControllerObject(5, NumberObject(1.0f), NumberObject(2.0f)))},
        {"player_find.bin", Seed(kPlayerController, 0, DoPlayerAssignControllerObject(7, NumberObject(-1.0f)))},
        {"player_entity.bin", Seed(kPlayerEntity, 0, DoPlayerSetEntityObject(NumberObject(0.0f), Equipped()))},
        {"player_entity_none.bin",
         Seed(kPlayerEntity, kReadTwice, DoPlayerSetEntityObject(NumberObject(8.0f), EntitySelector(0)))},
        {"player_viewport.bin",
         Seed(kPlayerViewport, 0, DoPlayerSetViewportObject(NumberObject(1.0f), NumberObject(4.0f)))},
        {"player_warp.bin", Seed(kPlayerWarp, 0, DoPlayerWarpObject())},
        {"keyboard_held.bin", Seed(kKeyboardState, 0, ValKeyboardStateObject(5, 61))},
        {"keyboard_outside.bin", Seed(kKeyboardState, kReadTwice, ValKeyboardStateObject(0, 107))},
        {"mouse_cursor.bin", Seed(kMouseState, 0, ValMouseStateObject(16))},
        {"mouse_outside.bin", Seed(kMouseState, 0, ValMouseStateObject(1, -1))},
        {"input_op_v2.bin", Seed(kInputOp, 0, InputOp(2, 9))},
        {"input_op_v3.bin", Seed(kInputOp, kReadTwice, InputOp(3, 11))},
        {"input_op_v4.bin", Seed(kInputOp, 0, InputOp(4, 13))},
        {"input_op_v5.bin", Seed(kInputOp, 0, InputOp(5, 15))},
        {"input_op_v6.bin", Seed(kInputOp, 0, InputOp(6, 22))},
        {"input_op_all.bin", Seed(kInputOp, 0, InputOp(6, 15, -1.0f))},
        {"basis_v2.bin",
         Seed(kCustomBasis, 0, DoSetControllerCustomBasisObject(2, 0, 0, {NumberObject(1.0f)}, NumberObject(0.0f), 2))},
        {"basis_v3.bin", Seed(kCustomBasis, 0, DoSetControllerCustomBasisObject(2, 1, 0, {}, NumberObject(1.0f), 3))},
        {"basis_v4.bin", Seed(kCustomBasis, 0, DoSetControllerCustomBasisObject(0, 1, 1, {}, {}, 4))},
        {"basis_v5.bin", Seed(kCustomBasis, kReadTwice, DoSetControllerCustomBasisObject(1, 1, 2, {}, {}, 5))},
        {"basis_v6.bin", Seed(kCustomBasis, 0,
                              DoSetControllerCustomBasisObject(
                                  2, 0, 0, std::vector<ScriptObject>(9, NumberObject(2.0f)), NumberObject(3.0f), 6))},
        {"mouse_op_v1.bin", Seed(kMouseOp, 0, DoMouseOpObject(0, 0xFFFFFFFFu, {}, 1))},
        {"mouse_op_v2.bin", Seed(kMouseOp, kReadTwice, DoMouseOpObject(3))},
    };
}

// The camera and world classes: viewport 0's camera (kind 1) unless a seed names another, the harness's
// trigger (primary 8), portal (9) and point (10).
CameraSelectorData ViewportCamera(int32_t kind = 1)
{
    // The entity is filled in for each camera kind, so a caller can ask for kind 0, the camera of
    // an entity, without further setup. camera_follow_entity_camera.bin and camera_variable_12.bin
    // do that.
    CameraSelectorData d;
    d.kind = kind;
    d.entity = Equipped();
    return d;
}

// Turns a writer function and its data into a record that Seed can run. Data is deduced from both
// parameters, so a writer paired with the wrong data type doesn't compile. WriteCameraValue takes
// no data structure and therefore gets its own lambda in CameraSeeds.
template <class Data> ScriptObject Written(void (*write)(ChunkFileWriter&, const Data&), const Data& d)
{
    // The lambda holds a copy of the data and of the function pointer. The caller may therefore
    // change its structure and reuse it for the next seed without touching a record made earlier.
    return [=](ChunkFileWriter& w) { write(w, d); };
}

// The camera statements and values, the cinematic queries, and the trigger, portal and viewport statements.
std::vector<NamedSeed> CameraSeeds()
{
    std::vector<NamedSeed> seeds;
    // Version 3 is the one to be refused, as its file name says, and it also carries kind 0 where
    // the versions 1 and 2 carry kind 1.
    for (uint32_t version : {1u, 2u, 3u}) {
        CameraFollowData d;
        d.version = version;
        d.mode.camera = ViewportCamera();
        d.mode.blend = Arg(0.5f);
        d.entity = Equipped();
        d.kind = version == 3 ? 0 : 1;
        seeds.push_back({version == 3   ? "camera_follow_refused.bin"
                         : version == 1 ? "camera_follow_v1.bin"
                                        : "camera_follow_v2.bin",
                         Seed(kCameraFollow, 0, Written(&WriteCameraFollowEntity, d))});
    }
    {
        CameraFollowData d;
        d.mode.camera = ViewportCamera(0);
        d.mode.lock = 1;
        d.entity = Equipped();
        d.kind = 2;
        // This seed has to be added before the mode version is changed below. Both seeds use the
        // same structure, and the second one is meant to differ from this valid record in the mode
        // version only.
        seeds.push_back(
            {"camera_follow_entity_camera.bin", Seed(kCameraFollow, kReadTwice, Written(&WriteCameraFollowEntity, d))});
        // Here the version inside the nested mode is changed, not that of the statement. The
        // reader gets past the outer version and has to refuse the record further in.
        d.mode.version = 2;
        seeds.push_back(
            {"camera_follow_mode_refused.bin", Seed(kCameraFollow, 0, Written(&WriteCameraFollowEntity, d))});
    }
    for (uint32_t version : {1u, 2u, 3u}) {
        CameraNodeData d;
        d.version = version;
        // The camera kind moves with the version: the versions 1, 2 and 3 use the kinds 2, 3 and
        // 4.
        d.mode.camera = ViewportCamera(version + 1);
        d.mode.blend = Arg(0.25f);
        d.entity = Equipped();
        // Version 2 asks for a node name chosen to be absent, so the fallback for an unknown node
        // is reached. The other two versions use the hand that the distance and direction seeds
        // use as well.
        d.node = version == 2 ? "Missing" : "Hand";
        d.pullBack = 1;
        d.number = Arg(2.7f);
        seeds.push_back({"camera_node_v" + std::to_string(version) + ".bin",
                         Seed(kCameraNode, version == 3 ? kReadTwice : 0, Written(&WriteCameraLookFromEntityNode, d))});
    }
    // The first pass is the plain case without a target entity. The second has a target and a
    // negative blend of -1.0. The third goes wrong in both selectors: camera kind 7, and primary 7
    // where the harness's point is 10.
    for (int i = 0; i < 3; ++i) {
        CameraPointData d;
        d.mode.camera = ViewportCamera(i == 2 ? 7 : 1);
        d.mode.blend = Arg(i == 1 ? -1.0f : 0.5f);
        d.point.primary = i == 2 ? 7 : 10;
        d.target = i == 1 ? Equipped() : EntitySelector(0);
        seeds.push_back({"camera_point_" + std::to_string(i) + ".bin",
                         Seed(kCameraPoint, 0, Written(&WriteCameraLookFromPoint, d))});
    }
    // Runs through the operations 0 to 14 and adds -1 as a number below the range. The same two
    // operands, mask, color and owner fields are filled in for each, so an operation finds its
    // inputs whichever of them it reads.
    for (int32_t op : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1}) {
        CameraOpData d;
        d.version = op == 11 ? 1 : 2;
        // Operations 6 and 13 leave the remainder 6 and use camera kind 6; the others use viewport
        // 0's camera. In C++ -1 % 7 is -1, so the extra operation -1 also gets kind 1.
        d.camera = ViewportCamera(op % 7 == 6 ? 6 : 1);
        d.operation = op;
        // Operations 8 and 9 get the small value 2.0 and the rest get 35.0. In the next line
        // operation 2 alone gets a negative second operand, -0.5.
        d.a = Arg(op == 8 || op == 9 ? 2.0f : 35.0f);
        d.b = Arg(op == 2 ? -0.5f : 0.75f);
        d.mask = 0x30;
        d.color = 0xFF808040u;
        // Operation 11 is the odd one out twice: it is the only one written as version 1, and the
        // only one whose owner is EntitySelector(0) and not the neighbour.
        d.owner = op == 11 ? EntitySelector(0) : Neighbour();
        seeds.push_back({"camera_op_" + std::to_string(op) + ".bin",
                         Seed(kCameraOp, op == 3 ? kReadTwice : 0, Written(&WriteCameraOp, d))});
    }
    // The list mixes ordinary properties with -1 below the range. Property 12 is read from an
    // entity's camera, kind 0, and the others from kind 2; only property 8 sets the lock.
    for (int32_t property : {0, 3, 8, 12, 13, 21, 32, 33, -1}) {
        CameraVariableData d;
        d.camera = ViewportCamera(property == 12 ? 0 : 2);
        d.lock = property == 8 ? 1 : 0;
        d.property = property;
        seeds.push_back({"camera_variable_" + std::to_string(property) + ".bin",
                         Seed(kCameraVariable, 0, Written(&WriteCameraVariable, d))});
    }
    // The selector is stored in a constant of its own so that the lambda can capture a copy of it.
    // Written isn't used for this writer.
    for (int32_t kind : {0, 1, 6, 7, 8}) {
        const CameraSelectorData camera = ViewportCamera(kind);
        seeds.push_back({"camera_valid_" + std::to_string(kind) + ".bin",
                         Seed(kCameraIsValid, 0, [=](ChunkFileWriter& w) { WriteCameraIsValid(w, camera); })});
    }
    seeds.push_back({"camera_value.bin", Seed(kCameraValue, 0, [](ChunkFileWriter& w) { WriteCameraValue(w); })});
    seeds.push_back(
        {"camera_value_refused.bin", Seed(kCameraValue, 0, [](ChunkFileWriter& w) { WriteCameraValue(w, 2); })});
    seeds.push_back({"camera_follow_3rd.bin",
                     Seed(kCameraFollow3rd, 0, [](ChunkFileWriter& w) { WriteCameraFollowEntity3rdVariable(w); })});
    // The four passes are version 1 with query -1, then version 2 with the queries 0, 1 and 1. The
    // last two ask the same question and differ in the first operand, 0.0 against -1.0, so the
    // negative index is the only change between them.
    for (int i = 0; i < 4; ++i) {
        CinematicInfoData d;
        d.version = i == 0 ? 1 : 2;
        d.query = i == 3 ? 1 : i - 1;
        d.a = Arg(i == 3 ? -1.0f : 0.0f);
        d.b = Arg(0.0f);
        seeds.push_back(
            {"cinematic_info_" + std::to_string(i) + ".bin", Seed(kCinematicInfo, 0, Written(&WriteCinematicInfo, d))});
    }
    for (int i = 0; i < 3; ++i) {
        TriggerActivateData d;
        // The third trigger seed names primary 9, which is the portal, and the third portal seed
        // names 8, the trigger. Each statement thereby meets an object that exists but has the
        // wrong class. The first two seeds of each cover switching on and off.
        d.trigger.primary = i == 2 ? 9 : 8;
        d.activate = i == 1 ? 0 : 1;
        seeds.push_back(
            {"trigger_" + std::to_string(i) + ".bin", Seed(kTriggerActivate, 0, Written(&WriteTriggerActivate, d))});
        PortalActivateData p;
        p.portal.primary = i == 2 ? 8 : 9;
        p.activate = i == 1 ? 1 : 0;
        seeds.push_back(
            {"portal_" + std::to_string(i) + ".bin", Seed(kPortalActivate, 0, Written(&WritePortalActivate, p))});
    }
    // As with the camera operations, the known numbers are followed by -1. Operation 0 is the only
    // one with configuration 3, and operation 4 the only one aimed at viewport 5.0 in place of
    // 1.0.
    for (int32_t op : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1}) {
        ViewportSetConfigData d;
        d.operation = op;
        d.configuration = op == 0 ? 3 : 0;
        d.viewport = Arg(op == 4 ? 5.0f : 1.0f);
        // Only operation 3 gets a render target. The reference is left empty for the others, so
        // their records keep the form without one.
        if (op == 3) {
            d.renderTarget.type = kRenderTargetTypeId;
            d.renderTarget.high = 0x5E;
            d.renderTarget.low = 1;
        }
        seeds.push_back({"viewport_" + std::to_string(op) + ".bin",
                         Seed(kViewportSetConfig, 0, Written(&WriteViewportSetConfig, d))});
    }
    return seeds;
}

// The entity values that read and set controllers and sound slots.
std::vector<NamedSeed> ControllerValueSeeds()
{
    std::vector<NamedSeed> seeds;
    for (uint32_t version : {1u, 2u, 3u, 4u}) {
        EntitySoundFrequencyData d;
        d.version = version;
        d.entity = Equipped();
        // Each version also tries a different slot number: 1.0 for the versions 1 and 4, the
        // fraction 2.9 for version 2 and the negative -1.0 for version 3.
        d.slot = Arg(version == 2 ? 2.9f : version == 3 ? -1.0f : 1.0f);
        d.volume = version == 2 ? 1 : 0;
        d.semitones = 1;
        d.ramp = 0;
        seeds.push_back(
            {"sound_frequency_v" + std::to_string(version) + ".bin",
             Seed(kEntitySoundFrequency, version == 1 ? kReadTwice : 0, Written(&WriteEntitySoundFrequency, d))});
    }
    {
        // The version, slot and ramp stay at their defaults here, and semitones is cleared. The
        // loop above always sets semitones to 1, so this is the only seed with the other setting.
        EntitySoundFrequencyData raw;
        raw.entity = Neighbour();
        raw.semitones = 0;
        seeds.push_back(
            {"sound_frequency_raw.bin", Seed(kEntitySoundFrequency, 0, Written(&WriteEntitySoundFrequency, raw))});
    }
    // The code is part of the file name. Code 5 is asked of the neighbour, the rest of the
    // equipped entity.
    for (int32_t code : {0, 5, 11, 13, 15}) {
        EntityControllerVariableData d;
        d.entity = code == 5 ? Neighbour() : Equipped();
        d.code = code;
        seeds.push_back({"controller_variable_" + std::to_string(code) + ".bin",
                         Seed(kEntityControllerVariable, 0, Written(&WriteEntityControllerVariable, d))});
    }
    {
        // Everything but the version keeps its default, so the version is what the reader has to
        // turn this record down for.
        EntityControllerVariableData refused;
        refused.version = 1;
        seeds.push_back({"controller_variable_v1.bin",
                         Seed(kEntityControllerVariable, 0, Written(&WriteEntityControllerVariable, refused))});
    }
    // The biped's and the flyer's values on the props, which have no such controller, and on the walker and the
    // flyer made for them (the walker's footing, shape, airborne time, speed and wall walking, the flyer's word).
    const struct
    {
        // A prefix, not a whole name: the loop below adds the code and the ending, so
        // walker_variable_ with code 7 becomes walker_variable_7.bin.
        const char* name;
        ClassIndex index;
        int32_t typeId;
        // A pointer to one of the selector functions above, called once for each seed. Each record
        // therefore gets a newly built selector.
        EntitySelectorData (*entity)();
        // The list is separate for each row because the same class is asked for different codes on
        // different entities. The equipped entity gets 6, 8, 12 and 13 from the biped controller,
        // the walker the run from 6 to 12.
        std::vector<int32_t> codes;
    } kDriven[] = {
        {"biped_variable_", kBipedControllerVariable, kBipedControllerVariableTypeId, &Equipped, {6, 8, 12, 13}},
        {"walker_variable_",
         kBipedControllerVariable,
         kBipedControllerVariableTypeId,
         &Walker,
         {6, 7, 8, 9, 10, 11, 12}},
        {"flying_variable_", kFlyingControllerVariable, kFlyingControllerVariableTypeId, &Neighbour, {0}},
        {"flyer_variable_", kFlyingControllerVariable, kFlyingControllerVariableTypeId, &Flyer, {0}},
    };
    for (const auto& c : kDriven) {
        // One file results for each pair of row and code, 13 in all: four, seven, one and one.
        for (int32_t code : c.codes) {
            ControllerVariableData d;
            d.typeId = c.typeId;
            d.entity = c.entity();
            d.code = code;
            seeds.push_back(
                {c.name + std::to_string(code) + ".bin", Seed(c.index, 0, Written(&WriteControllerVariable, d))});
        }
    }
    // Versions and codes are crossed, giving nine files. The part name is filled in for each
    // version, so the data is equal and only the version decides how the record is laid out.
    for (uint32_t version : {1u, 2u, 3u}) {
        for (int32_t code : {1, 5, 6}) {
            RigidBodyControllerVariableData d;
            d.version = version;
            d.entity = Neighbour();
            d.code = code;
            d.part = "Ball";
            seeds.push_back({"rigid_body_variable_v" + std::to_string(version) + "_" + std::to_string(code) + ".bin",
                             Seed(kRigidBodyControllerVariable, 0, Written(&WriteRigidBodyControllerVariable, d))});
        }
    }
    // The partial-controller values on the arms category (entry 0 the partial-body controller's, entry 1 the
    // watcher's look-at controller's; -1 the whole enumeration).
    const auto arms = [](int entry) {
        // Copies the reference field by field because the selector of these records has its own
        // enumeration structure, in which the type id is called type. The load flag has to be
        // copied too; without it the key would differ from the one Key builds for the same
        // enumeration.
        const RefData ref = Keys(kArms);
        EntityEntryData d;
        d.enumeration.type = ref.typeId;
        d.enumeration.high = ref.high;
        d.enumeration.low = ref.low;
        d.enumeration.load = ref.load;
        d.enumeration.name = ref.name;
        // The same rule as in Key: 0 becomes 0x10000, 1 becomes 0x10001, and -1 becomes 0 for the
        // whole enumeration.
        d.sub = entry >= 0 ? 0x10000u | static_cast<uint32_t>(entry) : 0;
        return d;
    };
    const struct
    {
        const char* name;
        ClassIndex index;
        int32_t typeId;
        uint32_t version;
        int entry;
        int32_t code;
        // Rows that end before this field get the equipped entity. Only the three watcher rows
        // name another one, so a new row for the equipped entity can leave the last column out.
        EntitySelectorData (*entity)() = &Equipped;
    } kPartials[] = {
        {"partial_weight.bin", kPartialControllerVariable, kPartialControllerVariableTypeId, 1, 0, 0},
        {"partial_weight_any.bin", kPartialControllerVariable, kPartialControllerVariableTypeId, 1, -1, 0},
        {"look_at_heading.bin", kLookAtControllerVariable, kLookAtControllerVariableTypeId, 2, 0, 0},
        {"look_at_pitch.bin", kLookAtControllerVariable, kLookAtControllerVariableTypeId, 2, -1, 1},
        {"has_partial.bin", kHasPartialController, kHasPartialControllerTypeId, 2, 0, 0},
        {"has_partial_active.bin", kHasPartialController, kHasPartialControllerTypeId, 2, -1, 1},
        {"has_partial_v1.bin", kHasPartialController, kHasPartialControllerTypeId, 1, 0, 1},
        {"watcher_look_at_0.bin", kLookAtControllerVariable, kLookAtControllerVariableTypeId, 2, 1, 0, &Watcher},
        {"watcher_look_at_1.bin", kLookAtControllerVariable, kLookAtControllerVariableTypeId, 2, 1, 1, &Watcher},
        {"watcher_has_look_at.bin", kHasPartialController, kHasPartialControllerTypeId, 2, 1, 1, &Watcher},
    };
    for (const auto& c : kPartials) {
        PartialControllerValueData d;
        d.typeId = c.typeId;
        d.version = c.version;
        d.entity = c.entity();
        d.category = arms(c.entry);
        d.code = c.code;
        // One table column feeds two fields. has_partial_active.bin has code 1 and so also sets
        // activeOnly to 1. The codes in the table are just 0 and 1, so the cast to a byte loses
        // nothing; a larger code would put that number into the flag as well.
        d.activeOnly = static_cast<uint8_t>(c.code);
        // In this table the name is complete with its ending, unlike the prefixes of kDriven.
        seeds.push_back({c.name, Seed(c.index, 0, Written(&WritePartialControllerValue, d))});
    }
    // A move heading on each of the props made for the controller values.
    for (const EntitySelectorData& driven : {Walker(), Flyer(), Watcher()}) {
        EntityControllerVariableData d;
        d.entity = driven;
        d.code = 3;
        // The selector's own number keeps the three names apart: controller_variable_3_18.bin,
        // then 22 and 23.
        seeds.push_back({"controller_variable_3_" + std::to_string(driven.primary) + ".bin",
                         Seed(kEntityControllerVariable, 0, Written(&WriteEntityControllerVariable, d))});
    }
    return seeds;
}

// A refused viewport layout, and the show-dialog statement's ways of opening and closing.
std::vector<NamedSeed> ViewportAndDialogSeeds()
{
    std::vector<NamedSeed> seeds;
    // The operation and the rest stay at their defaults. Only the version differs from an ordinary
    // viewport record.
    ViewportSetConfigData refused;
    refused.version = 2;
    seeds.push_back({"viewport_refused.bin", Seed(kViewportSetConfig, 0, Written(&WriteViewportSetConfig, refused))});
    // Open, close and close all; the old versions that take their own transition; a dialog chosen in data.
    const struct
    {
        const char* name;
        // The rows name just the fields that differ from a default ShowDialogData, and the empty
        // braces in the first row make the default itself the opening case. Changing a default in
        // that structure therefore changes these seeds too. Designated initializers have to follow
        // the order in which the fields are declared.
        ShowDialogData d;
    } shows[] = {
        {"show_dialog_open.bin", {}},
        {"show_dialog_close.bin", {.flags = 0x0}},
        {"show_dialog_close_all.bin", {.flags = 0xa0}},
        {"show_dialog_v9.bin", {.version = 9, .kind = 2}},
        {"show_dialog_v10_fade.bin", {.version = 10, .kind = 1}},
        {"show_dialog_far_slot.bin", {.slot = 12, .dialogPrimary = 7}},
    };
    for (const auto& show : shows) {
        seeds.push_back({show.name, Seed(kShowDialog, 0, ShowDialogObject(show.d))});
    }
    return seeds;
}

// The loading statements and value: every version each reader takes, on the harness's map list and region sets.
std::vector<NamedSeed> LoadingSeeds()
{
    std::vector<NamedSeed> seeds;
    // Fills in the map's id and its index together, and byIndex decides which of them counts.
    // Switching the flag is enough to go from one way of choosing to the other, as
    // load_map_v8_change.bin and load_map_v8_index.bin do.
    const auto map = [](uint32_t version, int32_t op, bool byIndex, float index) {
        LoadMapData d;
        d.version = version;
        d.operation = op;
        d.mapByIndex = byIndex;
        d.mapIndex = NumberObject(index);
        d.map = {0x1A0, 2};
        // Only operation 2 takes its loading screen by index. In these seeds that is
        // load_map_v7_restart.bin.
        d.loadingScreenByIndex = op == 2;
        d.group = NumberObject(0.0f);
        d.index = NumberObject(1.0f);
        return LoadMapObject(d);
    };
    seeds.push_back({"load_map_v8_change.bin", Seed(kLoadMap, 0, map(8, 0, false, 0.0f))});
    seeds.push_back({"load_map_v8_index.bin", Seed(kLoadMap, kReadTwice, map(8, 1, true, 1.0f))});
    seeds.push_back({"load_map_v7_restart.bin", Seed(kLoadMap, 0, map(7, 2, false, 0.0f))});
    // Selects by index with 9.0, while load_map_v8_index.bin uses 1.0, so this one tries a much
    // larger position in the map list.
    seeds.push_back({"load_map_v6_end.bin", Seed(kLoadMap, 0, map(6, 3, true, 9.0f))});
    seeds.push_back({"load_map_v8_start.bin", Seed(kLoadMap, 0, map(8, 4, false, 0.0f))});
    // The id and the index are both written, with byIndex choosing between them.
    // load_region_set_v4.bin carries the index 2.0 although it selects by id 0x5E8.
    const auto regionSet = [](uint32_t version, uint32_t id, bool byIndex, float index, bool blocking) {
        LoadRegionSetData d;
        d.version = version;
        d.id = id;
        d.byIndex = byIndex;
        d.group = NumberObject(0.0f);
        d.index = NumberObject(index);
        // The two statement blocks log different words, so a log shows which of them ran and in
        // what order.
        d.preLoad = {LogObject("pre")};
        d.postLoad = {LogObject("post")};
        d.blocking = blocking;
        return LoadRegionSetObject(d);
    };
    seeds.push_back({"load_region_set_loaded.bin", Seed(kLoadRegionSet, 0, regionSet(5, 0x5E7, false, 0.0f, false))});
    seeds.push_back({"load_region_set_index.bin", Seed(kLoadRegionSet, kReadTwice, regionSet(5, 0, true, 1.0f, true))});
    seeds.push_back({"load_region_set_v4.bin", Seed(kLoadRegionSet, 0, regionSet(4, 0x5E8, false, 2.0f, false))});
    seeds.push_back({"load_region_set_v3.bin", Seed(kLoadRegionSet, kEventsOff, regionSet(3, 77, false, 0.0f, true))});
    // The row and column are fixed at 0.0 and only the group varies, from 1.0 through 0.0 to -1.0.
    // The versions 2 and 1 are each used with one operation, 2 and 3, and version 3 with the
    // operations 0 and 1.
    const auto objects = [](uint32_t version, int32_t op, float group) {
        ObjectLoadData d;
        d.version = version;
        d.operation = op;
        d.row = NumberObject(0.0f);
        d.column = NumberObject(0.0f);
        d.group = NumberObject(group);
        d.entity = EntitySelector(3);
        return ObjectLoadObject(d);
    };
    seeds.push_back({"object_load_add.bin", Seed(kObjectLoad, 0, objects(3, 0, 1.0f))});
    seeds.push_back({"object_load_delete.bin", Seed(kObjectLoad, kReadTwice, objects(3, 1, -1.0f))});
    seeds.push_back({"object_load_batch_v2.bin", Seed(kObjectLoad, 0, objects(2, 2, 0.0f))});
    seeds.push_back({"object_load_cancel_v1.bin", Seed(kObjectLoad, 0, objects(1, 3, 0.0f))});
    // The flag follows the lowest bit of the mode, so it is off for 0, 2, 4 and 6 and on for 1, 3,
    // 5 and 7. Each mode is tried with one setting of the flag, not with both.
    for (int32_t mode = 0; mode <= 7; ++mode) {
        const std::string name = "map_loading_" + std::to_string(mode) + ".bin";
        seeds.push_back({name, Seed(kMapLoading, 0, MapLoadingObject(mode, (mode & 1) != 0))});
    }
    return seeds;
}

// The screen and navigation-mesh direction values on the equipped entity: every quantity through the current
// camera, and the goal kinds and flags over the floor.
std::vector<NamedSeed> ScreenAndNavigationSeeds()
{
    std::vector<NamedSeed> seeds;
    for (int32_t quantity = 0; quantity <= 6; ++quantity) {
        EntityScreenData d;
        d.entity = Equipped();
        d.cameraKind = 6; // the current camera
        d.quantity = quantity;
        // Alternates between 0 and 1 with the quantity. Quantity 3 thus has position 1, and it is
        // also the one that gets a node name below.
        d.position = quantity % 2;
        // An empty name means that no node is given, and only quantity 3 asks for the muzzle.
        d.node = quantity == 3 ? "Muzzle" : "";
        d.speed = NumberObject(20.0f);
        d.height = NumberObject(1.5f);
        const std::string name = "screen_value_" + std::to_string(quantity) + ".bin";
        seeds.push_back({name, Seed(kEntityScreenValue, quantity == 4 ? kReadTwice : 0, EntityScreenValueObject(d))});
    }
    const auto nav = [](uint32_t flags, bool withGoal, int32_t slot) {
        NavMeshDirectionData d;
        d.entity = Equipped();
        // Without this the goal stays empty, which nav_direction_remembered.bin and
        // nav_direction_no_goal.bin need. They differ in their flags: the first sets 0x8 | 0x1 =
        // 9, the second sets none.
        if (withGoal) {
            const OwnedSelectorData goal = OwnedEntity(Neighbour());
            // The selector is captured by value because it is a local of this block, and the
            // record runs only after the block has ended.
            d.goal = [goal](ChunkFileWriter& w) { WriteOwnedSelector(w, goal); };
        }
        d.flags = flags;
        d.reportSlot = slot;
        return NavMeshDirectionObject(d);
    };
    seeds.push_back({"nav_direction_report.bin", Seed(kNavMeshDirection, 0, nav(0x1 | 0x4, true, 2))});
    seeds.push_back({"nav_direction_project.bin", Seed(kNavMeshDirection, kReadTwice, nav(0x2, true, 0))});
    seeds.push_back({"nav_direction_remembered.bin", Seed(kNavMeshDirection, 0, nav(0x8 | 0x1, false, 9))});
    seeds.push_back({"nav_direction_no_goal.bin", Seed(kNavMeshDirection, kEventsOff, nav(0, false, 0))});
    return seeds;
}

// The network bindings, against the console's missing services and the test's.
// The interface statements: every version each reader takes, on the harness's dialog (the text control in
// object slot 7, primary kind 16; the edit box kind 17; the group kind 18), and a refused version each.
std::vector<NamedSeed> UIActionSeeds()
{
    std::vector<NamedSeed> seeds;
    // Each row gives the range of versions a reader takes and the kind of object to aim at.
    // Raising the highest version of a class here adds its seed and moves the refused one up as
    // well.
    const struct
    {
        const char* name;
        ClassIndex index;
        int32_t typeId;
        uint32_t lowest;
        uint32_t highest;
        uint32_t primary;
    } classes[] = {
        {"ui_set_text", kUISetText, kUISetTextTypeId, 6, 6, 16},
        {"ui_set_font", kUISetFont, kUISetFontTypeId, 1, 1, 16},
        {"ui_set_text_color", kUISetTextColor, kUISetTextColorTypeId, 1, 1, 16},
        {"ui_set_origin", kUISetOrigin, kUISetOriginTypeId, 1, 1, 17},
        {"ui_set_sprite", kUISetSprite, kUISetSpriteTypeId, 1, 1, 16},
        {"ui_set_frame_sprite", kUISetResizableSprite, kUISetResizableSpriteTypeId, 1, 1, 18},
        {"ui_set_focus", kUISetFocus, kUISetFocusTypeId, 2, 3, 17},
        {"ui_effect", kUIEffect, kUIEffectTypeId, 2, 4, 16},
        {"ui_set_state", kUISetState, kUISetStateTypeId, 1, 1, 16},
        {"ui_send_message", kUISendMessage, kUISendMessageTypeId, 1, 1, 17},
        {"ui_fade", kUIFade, kUIFadeTypeId, 3, 4, 1},
        {"ui_edit_box", kUIEditBoxOp, kUIEditBoxOpTypeId, 2, 2, 17},
        {"ui_widget_loop", kUIWidgetForEach, kUIWidgetForEachTypeId, 1, 1, 18},
        {"ui_list_op", kUIListOp, kUIListOpTypeId, 2, 2, 5},
    };
    for (const auto& c : classes) {
        // Both ends of the range count, so ui_effect with 2 and 4 gives three files, v2 to v4. A
        // class with equal bounds gives one.
        for (uint32_t version = c.lowest; version <= c.highest; ++version) {
            // The name is made a std::string first because two character pointers can't be added
            // together.
            seeds.push_back({std::string(c.name) + "_v" + std::to_string(version) + ".bin",
                             Seed(c.index, 0, UIActionObject(c.typeId, version, c.primary))});
        }
        // The version just above the highest is the refused one: for ui_set_focus, which takes 2
        // and 3, that is 4. The rest of the record is built in the same way as the accepted ones.
        seeds.push_back({std::string(c.name) + "_refused.bin",
                         Seed(c.index, 0, UIActionObject(c.typeId, c.highest + 1, c.primary))});
    }
    // Every property of the text control, and the sprite slot past the three.
    std::vector<ScriptObject> values;
    for (float v : {1.5f, -0.5f, 40.0f, 12.0f, 0.5f, 1.0f, 0.0f}) {
        values.push_back(NumberObject(v));
    }
    // 0x1FF has the nine lowest bits set, which selects each property at once, and slot 2 is the
    // last of the three sprite slots.
    seeds.push_back({"ui_set_state_all.bin", Seed(kUISetState, 0, UISetStateObject(0x1FF, values, 2, 16))});
    // 0x80 is bit 7 alone, so the sprite is the only thing set, and slot 3 is the first one past
    // the end. With a single property chosen, nothing else can hide how the slot is handled.
    seeds.push_back({"ui_set_state_far_slot.bin", Seed(kUISetState, 0, UISetStateObject(0x80, values, 3, 16))});
    // A message to the dialog with ten arguments and a text; a fade whose event values are cut short.
    std::vector<ScriptObject> arguments(10, NumberObject(2.0f));
    seeds.push_back(
        {"ui_send_message_dialog.bin",
         Seed(kUISendMessage, kWithText,
              UISendMessageObject({}, {.arguments = arguments, .params = EventParamsObject({})}, true, 17))});
    UIFadeData fade;
    fade.duration = NumberObject(0.5f);
    fade.completed = {LogObject("faded")};
    // The fade has its duration and its completion block but no event values. The next seed builds
    // on this same structure.
    fade.values = {};
    seeds.push_back({"ui_fade_no_values.bin", Seed(kUIFade, 0, UIFadeObject(fade))});
    // The count claims 100000 values while the list is still empty, so the reader meets a count
    // that its block can't back up. This has to be set after the seed above is made, which uses
    // the same structure with its own count.
    fade.valueCount = 100000;
    seeds.push_back({"ui_fade_count_past_block.bin", Seed(kUIFade, 0, UIFadeObject(fade))});
    // A loop over the group whose body breaks at once, and one over the dialog's loop object.
    seeds.push_back(
        {"ui_widget_loop_break.bin", Seed(kUIWidgetForEach, 0, UIWidgetForEachObject({BreakObject()}, 18))});
    // The inner loop is the body of the outer one, so it starts again for each widget of the
    // group. Its log line is the only visible work.
    seeds.push_back(
        {"ui_widget_loop_nested.bin",
         Seed(kUIWidgetForEach, 0, UIWidgetForEachObject({UIWidgetForEachObject({LogObject("inner")}, 5)}, 18))});
    // Each list operation on the harness's list, the reset with a count past its four slots.
    for (int32_t operation = 0; operation <= 5; ++operation) {
        // Operation 4 gets 1e9, far more than the list's four slots and still within the range of
        // int32_t. The others get 2.5, a fraction.
        const float value = operation == 4 ? 1e9f : 2.5f;
        seeds.push_back({"ui_list_op_" + std::to_string(operation) + ".bin",
                         Seed(kUIListOp, 0, UIListOpObject(operation, NumberObject(value), 5))});
    }
    return seeds;
}

std::vector<NamedSeed> NetworkSeeds()
{
    std::vector<NamedSeed> seeds;
    // The explicit uint8_t{0} is needed: with a plain 0 the list would mix int and uint8_t, and
    // its element type couldn't be deduced. Each record below is written on both passes, first
    // with mode 0 and then with mode 8.
    for (const uint8_t services : {uint8_t{0}, kWithServices}) {
        // The suffix keeps the two passes in separate files, such as stats_op_command9.bin and
        // stats_op_command9_services.bin. A seed added to this loop without it would use one name
        // twice.
        const std::string suffix = services != 0 ? "_services.bin" : ".bin";
        // The text bit is added to whatever the pass supplies, so this seed has mode 4 on the
        // first pass and 12 on the second.
        seeds.push_back(
            {"stats_op_command0" + suffix, Seed(kStatsTrackingOp, services | kWithText,
                                                StatsTrackingOpObject(0, {}, {}, Text(0x10000), Text(0x20001)))});
        seeds.push_back({"stats_op_command9" + suffix,
                         Seed(kStatsTrackingOp, services, StatsTrackingOpObject(9, NumberObject(2.0f)))});
        seeds.push_back(
            {"stats_value_path" + suffix,
             Seed(kStatsTrackingValue, services, StatsTrackingValueObject(7, NumberObject(0.0f), Text(0x10000)))});
        seeds.push_back({"stats_value_count" + suffix,
                         Seed(kStatsTrackingValue, services, StatsTrackingValueObject(10, NumberObject(1.0f)))});
        seeds.push_back({"headset_channel" + suffix, Seed(kHeadset, services, HeadsetValueObject(1))});
        seeds.push_back({"network_op_page" + suffix,
                         Seed(kNetworkOp, services, NetworkOpObject(14, NumberObject(1.0f), Text(0x10000)))});
        seeds.push_back({"network_op_seed" + suffix, Seed(kNetworkOp, services, NetworkOpObject(12, {}, {}, 2))});
        seeds.push_back({"network_state_latency" + suffix, Seed(kNetworkState, services, NetworkStateObject(24))});
        const struct
        {
            const char* name;
            ClassIndex index;
            int32_t typeId;
            // The number of integers belongs to the class: lobby_connection has one, lobby_status
            // has two. Their order and count must fit what the class reads, as LobbyValueObject is
            // given nothing else to go by except the type id.
            std::vector<int32_t> ints;
        } kLobbyValues[] = {
            {"lobby_connection", kLobbyConnection, 386, {1}},
            {"lobby_session", kLobbySession, 414, {2}},
            {"lobby_status", kLobbyStatus, 496, {3, 1}},
            {"lobby_info", kLobbyInfo, 389, {13}},
            {"lobby_options", kLobbyOptions, 484, {1}},
            {"lobby_game", kLobbyGame, 390, {1, 6}},
            {"lobby_mail", kLobbyMail, 500, {7}},
            {"lobby_user", kLobbyUser, 458, {0, 2}},
            {"lobby_friend", kLobbyFriend, 453, {0, 19}},
        };
        // These classes share one shape, a few integers and a numeric operand, so one loop can
        // write them. The operand is 1.0 for each.
        for (const auto& v : kLobbyValues) {
            seeds.push_back(
                {v.name + suffix, Seed(v.index, services, LobbyValueObject(v.typeId, v.ints, NumberObject(1.0f)))});
        }
        // The scoreboard takes six operands by position, and an empty one still holds its place.
        // This seed fills the first four with numbers; the next one leaves the first two empty and
        // puts texts in the last two.
        seeds.push_back(
            {"lobby_scoreboard_column" + suffix,
             Seed(kLobbyScoreboard, services,
                  LobbyScoreboardInfoObject(
                      4, 0,
                      {NumberObject(1.0f), NumberObject(20.0f), NumberObject(1.0f), NumberObject(3.0f), {}, {}}))});
        seeds.push_back(
            {"lobby_scoreboard_text_keys" + suffix,
             Seed(kLobbyScoreboard, services | kWithText,
                  LobbyScoreboardInfoObject(5, 1, {{}, {}, NumberObject(2.0f), {}, Text(0x10000), Text(1)}))});
        seeds.push_back({"lobby_scoreboard_row" + suffix,
                         Seed(kLobbyScoreboardRow, services,
                              LobbyScoreboardRowInfoObject(2, 1, NumberObject(3.0f), {}, Text(0x10000)))});
        seeds.push_back({"lobby_configure_map" + suffix,
                         Seed(kLobbyConfigureGame, services, LobbyConfigureGameObject(4, NumberObject(2.0f)))});
        seeds.push_back({"lobby_friend_op_flag" + suffix,
                         Seed(kLobbyFriendOp, services, LobbyFriendOpObject(2, NumberObject(1.0f), true))});
        seeds.push_back({"lobby_mail_op_parameter" + suffix,
                         Seed(kLobbyMailOp, services, LobbyMailOpObject(3, 4, NumberObject(1.0f)))});
        seeds.push_back({"lobby_user_op_flag" + suffix,
                         Seed(kLobbyUserOp, services, LobbyUserOpObject(1, 0, NumberObject(-1.0f), true))});
        seeds.push_back({"lobby_op_join" + suffix, Seed(kLobbyOp, services | kWithText,
                                                        LobbyOpObject(5, NumberObject(1.0f), {}, Text(0x10000)))});
        seeds.push_back({"lobby_op_unsigned" + suffix,
                         Seed(kLobbyOp, services, LobbyOpObject(35, NumberObject(2.0f), NumberObject(3.0f)))});
        seeds.push_back({"lobby_scoreboard_op_text_keys" + suffix,
                         Seed(kLobbyScoreboardOp, services,
                              LobbyScoreboardOpObject(10, 1, {{}, {}, Text(0x10000), Text(1), {}, {}}))});
        // The final 1 asks for version 1. The seed before it leaves the version out and so gets
        // the builder's default.
        seeds.push_back(
            {"lobby_scoreboard_op_v1" + suffix,
             Seed(kLobbyScoreboardOp, services,
                  LobbyScoreboardOpObject(4, 0, {NumberObject(1.0f), NumberObject(2.0f), {}, {}, {}, {}}, 1))});
        // The operand is negative and has a fraction, so both the sign and the rounding of the
        // index matter here.
        seeds.push_back({"network_state_interface" + suffix,
                         Seed(kNetworkState, services, NetworkStateObject(8, NumberObject(-1.5f)))});
    }
    return seeds;
}

// The interface values on the harness's small dialog: the check box, the group and the text control stand in
// the run's temporary object slots 7 to 9 (primary kinds 16 to 18); kind 1 names the messages, no widget.
std::vector<NamedSeed> UISeeds()
{
    constexpr uint32_t kBox = 16;
    constexpr uint32_t kGroup = 17;
    constexpr uint32_t kText = 18;
    // Shortens the entries below: it fixes the mode to kReadTwice for this whole group and uses
    // version 2 unless told otherwise. Only ui_checked_v3.bin passes another version.
    auto ui = [](ClassIndex index, int32_t typeId, uint32_t kind, ScriptObject own, uint32_t version = 2) {
        // own is a by-value parameter that isn't needed afterwards, so it is moved and not copied
        // a second time.
        return Seed(index, kReadTwice, UIValueObject(typeId, {.kind = kind}, std::move(own), version));
    };
    // ui_list_index.bin passes 2.8e-45, a float so small that its bit pattern is the integer 2.
    // Converted as a number it becomes 0, while read as raw bits it is 2, so the two ways of
    // taking an index give different results. ui_list_item.bin uses the ordinary fraction 1.9, and
    // ui_list_not_a_list.bin asks the text control for list data.
    std::vector<NamedSeed> seeds = {
        {"ui_visible_group.bin", ui(kUIVisible, kValUIVisibleTypeId, kGroup, UIFields())},
        {"ui_enabled_text.bin", ui(kUIEnabled, kValUIEnabledTypeId, kText, UIFields())},
        {"ui_mouse_over.bin", ui(kUIMouseOver, kValUIMouseOverTypeId, kBox, UIFields())},
        {"ui_checked.bin", ui(kUIChecked, kValUICheckedTypeId, kBox, UIFields())},
        {"ui_checked_v3.bin", ui(kUIChecked, kValUICheckedTypeId, kBox, UIFields(), 3)},
        {"ui_opacity_widget.bin", ui(kUIOpacity, kValUIOpacityTypeId, kText, UIFields())},
        {"ui_opacity_dialog_kind7.bin", ui(kUIOpacity, kValUIOpacityTypeId, 7, UIFields())},
        {"ui_group_wrap.bin", ui(kUIGroupWrap, kValUIGroupWrapTypeId, kGroup, UIFields())},
        {"ui_scrollable.bin", ui(kUIScrollable, kValUIScrollableTypeId, kGroup, UIFields())},
        {"ui_text_param.bin", ui(kUITextParam, kValUITextParamTypeId, kText, UIFields(1))},
        {"ui_text_param_outside.bin", ui(kUITextParam, kValUITextParamTypeId, kText, UIFields(2))},
        {"ui_size_layout.bin", ui(kUISize, kValUISizeTypeId, kText, UIEasedFields(4))},
        {"ui_size_scale.bin", ui(kUISize, kValUISizeTypeId, kBox, UIEasedFields(6, true, 0.5f))},
        {"ui_size_group.bin", ui(kUISize, kValUISizeTypeId, kGroup, UIEasedFields(3, true))},
        {"ui_tex_coord.bin", ui(kUITexCoord, kValUITexCoordTypeId, kText, UITexCoordFields(0, 2, true))},
        {"ui_tex_coord_state.bin", ui(kUITexCoord, kValUITexCoordTypeId, kBox, UITexCoordFields(5, 1))},
        {"ui_list_item.bin", ui(kUIListInfo, kValUIListInfoTypeId, kGroup, UIListInfoFields(4, NumberObject(1.9f)))},
        {"ui_list_index.bin",
         ui(kUIListInfo, kValUIListInfoTypeId, kGroup, UIListInfoFields(5, NumberObject(2.8e-45f)))},
        {"ui_list_count.bin", ui(kUIListInfo, kValUIListInfoTypeId, kGroup, UIListInfoFields(0))},
        {"ui_list_not_a_list.bin", ui(kUIListInfo, kValUIListInfoTypeId, kText, UIListInfoFields(1))},
    };
    for (int32_t code = 0; code <= 17; ++code) {
        // The widget codes on the text control, the dialog codes through the check box's dialog.
        const bool widget = code == 3 || code >= 13;
        // Codes 3 and 13 to 17 go to the text control and the other twelve to the check box. Each
        // code is also part of the file name, so the loop gives 18 files.
        seeds.push_back({"ui_var_" + std::to_string(code) + ".bin",
                         ui(kUIVar, kValUIVarTypeId, widget ? kText : kBox, UIFields(code))});
    }
    for (int32_t component = 0; component <= 9; ++component) {
        // Only the components 3 and 4 are asked of the group; the remaining eight use the text
        // control. The flag passed below is true for even components, so the group is seen with it
        // off for 3 and on for 4.
        const uint32_t kind = component == 3 || component == 4 ? kGroup : kText;
        seeds.push_back({"ui_position_" + std::to_string(component) + ".bin",
                         ui(kUIPosition, kValUIPositionTypeId, kind, UIEasedFields(component, component % 2 == 0))});
    }
    return seeds;
}

// Collects the twelve groups and writes each seed to its own file in the ExpressionFuzz folder
// below root. It returns true only if the folder could be made and no write failed. A new group
// has to be added to the list below, or its seeds are never written.
bool WriteExpressionSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ExpressionFuzz";
    std::error_code error;
    // The result isn't used, because create_directories returns false also when the folder is
    // already there. The error code tells a real failure from that case, and passing it keeps the
    // call from throwing a filesystem error.
    std::filesystem::create_directories(folder, error);
    // Without the folder no seed could be stored, so there is no point in building them.
    if (error) {
        return false;
    }
    bool ok = true;
    // The braced list builds the twelve vectors before the first file is written, and it needs
    // each function to return the same type. The groups could stand in another order, as their
    // names don't overlap.
    for (const auto& seeds : {Seeds(), EntitySeeds(), MediaConsoleSeeds(), SaveUserAndPlayerSeeds(), CameraSeeds(),
                              ControllerValueSeeds(), ViewportAndDialogSeeds(), LoadingSeeds(),
                              ScreenAndNavigationSeeds(), NetworkSeeds(), UISeeds(), UIActionSeeds()}) {
        for (const NamedSeed& seed : seeds) {
            // WriteSeed stands on the left of && so that it runs even after an earlier failure.
            // With ok first, one failed write would skip the remaining seeds. Once false, ok stays
            // false.
            ok = snowseeds::WriteSeed(folder, seed.name, seed.bytes) && ok;
        }
    }
    return ok;
}

} // namespace

// WriteExpressionSeeds has internal linkage through the unnamed namespace, so other source files
// can't call it by name. This macro is where it is handed on.
SNOW_FUZZ_SEEDS(Expression, WriteExpressionSeeds);
