// Seeds of the game-flow expression fuzz target (fuzz/ExpressionFuzz.cpp): for each class of its table a
// record of every version its reader takes, naming the harness's functions, machines, states and messages,
// and a few records the reader refuses. Each family that joins the target's table adds its seeds here.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ScriptWriter.h"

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
        // Refused records: another own version, a statement block of version 2, an array the block cannot hold.
        {"refused_version.bin", Seed(kReturn, 0, ScriptRecord(kReturnTypeId, 2, ScriptBase::kAction, {}))},
        {"refused_base.bin",
         Seed(kBreak, 0, ScriptRecord(kBreakTypeId, 1, ScriptBase::kAction, {}, false, ScriptFrameVersions{2, 1, 1}))},
        {"refused_count.bin",
         Seed(kFunctionCall, 0, FunctionCallObject(kLoops, ScriptCallData{{NumberObject(1.0f)}, 0x40000000, {}}))},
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
    for (const NamedSeed& seed : Seeds()) {
        ok = snowseeds::WriteSeed(folder, seed.name, seed.bytes) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Expression, WriteExpressionSeeds);
