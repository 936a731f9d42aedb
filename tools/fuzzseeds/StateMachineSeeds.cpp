// Seeds of the state machine fuzz target (fuzz/StateMachineFuzz.cpp): a parent machine whose states
// move on through updates, timers and user messages, a machine deriving from it that overrides one
// state, and operations that drive a record of it; also version 3, a machine its own parent, and
// damaged counts.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace snowtools;

namespace {

// The values must stay within 0 to 7, because Operation leaves them only the low three bits of a
// byte.
enum Op : uint8_t
{
    kSystem = 0,
    kUser = 1,
    kChange = 2,
    kUpdate = 3,
    kRead = 4,
    kSendAt = 5,
    kCopy = 6,
    kReset = 7,
};

// The operand takes the upper five bits, so it ranges from 0 to 31. Operation(kUser, 5) is 1 | 40,
// or 41; an operand of 32 would shift out of the byte and read as 0.
uint8_t Operation(Op op, unsigned int operand)
{
    return static_cast<uint8_t>(op | (operand << 3));
}

// Only the low word tells machines apart. Parent names itself as 1 in its own targets, and Child
// takes the low word of its parent as an argument.
RefData Machine(uint32_t low)
{
    RefData ref;
    ref.typeId = kStateMachineTypeId;
    ref.high = 0x182;
    ref.low = low;
    ref.name = "Machine";
    return ref;
}

// The index fills the low half of the id under a fixed 0x10000, so message 5 becomes 0x10005.
SubRefData Message(uint32_t index)
{
    RefData ref;
    ref.typeId = 171;
    ref.high = 0x171;
    ref.low = 1;
    ref.name = "Messages";
    return SubRefData{ref, 0x10000u | index};
}

// A targetMachine of 0 means no target, and targetId is then ignored. A delay of 0 is still
// written as a value; only withDelay = false leaves the delay out.
StateHandlerData Handler(uint32_t message, uint32_t kind, uint32_t targetMachine, uint32_t targetId, float delay,
                         bool withDelay = true)
{
    StateHandlerData h;
    h.message = Message(message);
    h.kind = kind;
    if (targetMachine != 0) {
        h.target = SubRefData{Machine(targetMachine), targetId};
    }
    if (withDelay) {
        // The delay is captured by value because the function runs later, when Record writes the
        // machine, after this call has returned.
        h.delay = [delay](ChunkFileWriter& w) { WriteNumberValue(w, delay); };
    }
    return h;
}

// States A and B point at each other: message 2 in A names B with a delay of 0.5, message 3 in B
// names A with 0.25. Between them the handlers use the kinds 0 to 4.
StateMachineData Parent(uint32_t version = 4)
{
    StateMachineData m;
    m.name = "Parent";
    m.version = version;
    StateData a;
    a.name = "A";
    a.id = 0x10000;
    a.handlers = {Handler(2, 2, 1, 0x20001, 0.5f), Handler(5, 1, 0, 0, 0.0f)};
    // The actions go in after the handler list is assigned, since handlers[1] does not exist
    // before that.
    a.handlers[1].actions = [](ChunkFileWriter& w) {
        w.BeginObject(105, 2);
        WriteEmptyEventBlock(w);
        w.EndBlock();
    };
    StateData b;
    b.name = "B";
    b.id = 0x20001;
    b.handlers = {Handler(3, 2, 1, 0x10000, 0.25f), Handler(6, 3, 1, 0x20001, 0.0f, false)};
    // The states are copied here, so later changes to a or b would not reach the machine.
    m.states = {a, b};
    m.functions = {StateFunctionData{true, "Fn", 0x30000, nullptr, 1}};
    StateHandlerData d = Handler(7, 0, 0, 0, 1.0f);
    // This id must equal that of the function "Fn" declared above.
    d.function = SubRefData{Machine(1), 0x30000};
    d.exceptIn = {SubRefData{Machine(1), 0x10000}};
    m.defaults = {d, Handler(4, 4, 0, 0, 0.0f, false)};
    m.initial = SubRefData{Machine(1), 0x10000};
    return m;
}

// Only the parent reference follows parentLow. The base state, the targets and the initial state
// stay with machine 1, even when another parent is given.
StateMachineData Child(uint32_t parentLow = 1)
{
    StateMachineData m;
    m.name = "Child";
    m.parent = Machine(parentLow);
    StateData x;
    x.name = "X";
    x.id = 0x30000;
    // The base is state B of Parent. X answers message 3 as B does, with the same target but a
    // delay of 2.0 in place of 0.25.
    x.base = SubRefData{Machine(1), 0x20001};
    x.handlers = {Handler(3, 2, 1, 0x10000, 2.0f), Handler(0, 4, 0, 0, 0.0f, false)};
    StateHandlerData d = Handler(5, 2, 1, 0x20001, 0.0f);
    d.onlyIn = {SubRefData{Machine(1), 0x10000}};
    m.states = {x};
    m.defaults = {d};
    m.initial = SubRefData{Machine(1), 0x10000};
    return m;
}

// No header is written first, so the offsets inside a record count from its own start.
std::vector<uint8_t> Record(const StateMachineData& m)
{
    ChunkFileWriter w;
    WriteStateMachineBlock(w, m);
    return w.Data();
}

std::vector<uint8_t> Input(uint8_t mode, const std::vector<uint8_t>& parent, const std::vector<uint8_t>& child,
                           const std::vector<uint8_t>& operations)
{
    std::vector<uint8_t> bytes{mode};
    for (const std::vector<uint8_t>* record : {&parent, &child}) {
        // Each record is preceded by its length, high byte first: 300 bytes give 0x01, 0x2C. A
        // record must therefore stay below 65536 bytes. The operations have no length and run to
        // the end.
        bytes.push_back(static_cast<uint8_t>(record->size() >> 8));
        bytes.push_back(static_cast<uint8_t>(record->size()));
        bytes.insert(bytes.end(), record->begin(), record->end());
    }
    bytes.insert(bytes.end(), operations.begin(), operations.end());
    return bytes;
}

bool WriteStateMachineSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "StateMachineFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    // The plain 1 and 3 are not built by Operation; each must stay directly behind its kChange
    // byte.
    const std::vector<uint8_t> run = {
        Operation(kUpdate, 0),
        Operation(kUpdate, 10),
        Operation(kUpdate, 31),
        Operation(kUser, 5),
        Operation(kUser, 6),
        Operation(kSystem, 4),
        Operation(kChange, 2),
        1,
        Operation(kUpdate, 20),
        Operation(kSendAt, 1),
        Operation(kUser, 7),
        Operation(kChange, 24),
        3,
        Operation(kCopy, 0),
        Operation(kReset, 0),
        Operation(kUpdate, 31),
    };
    // Each kRead is followed by eight raw bytes, so a change to either group must keep that
    // number.
    const std::vector<uint8_t> replicate = {Operation(kRead, 0), 0x01, 0,    0, 0, 0, 0, 0, 0, Operation(kUpdate, 1),
                                            Operation(kRead, 0), 0x00, 0xFF, 0, 0, 0, 0, 0, 0};
    bool ok = true;
    // The write stands before && ok, so a failed seed does not stop the others from being written.
    ok = snowseeds::WriteSeed(folder, "derived.bin", Input(0, Record(Parent()), Record(Child()), run)) && ok;
    ok = snowseeds::WriteSeed(folder, "parent_twice.bin", Input(3, Record(Parent()), Record(Child()), run)) && ok;
    ok = snowseeds::WriteSeed(folder, "version3.bin", Input(0, Record(Parent(3)), Record(Child()), replicate)) && ok;
    ok = snowseeds::WriteSeed(folder, "own_parent.bin", Input(0, Record(Parent()), Record(Child(2)), run)) && ok;
    StateMachineData damaged = Parent();
    // The flag and the function go together: they put a count in the record that a seed of this
    // size could never fill.
    damaged.customHeaders = true;
    damaged.headers = [](ChunkFileWriter& w) { w.U32(0x40000000); };
    ok = snowseeds::WriteSeed(folder, "damaged_count.bin", Input(0, Record(damaged), Record(Child()), run)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(StateMachine, WriteStateMachineSeeds);
