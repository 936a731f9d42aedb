#pragma once
// Writers of state machine records (machines, states, state functions, state handlers and default
// handlers), byte for byte as their readers expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kStateTypeId = 181;
constexpr int32_t kStateMachineTypeId = 182;
constexpr int32_t kStateFunctionTypeId = 200;
constexpr int32_t kStateHandlerTypeId = 209;
constexpr int32_t kStateDefaultHandlerTypeId = 218;

// A reference to a sub-object: the owner's reference record, then the 32-bit sub-handle.
struct SubRefData
{
    RefData owner;
    uint32_t sub = 0;
};

// A state handler or default handler. Objects (actions event, delay value) are written with their
// type id by the given writers; none writes -1.
struct StateHandlerData
{
    SubRefData message;
    uint32_t kind = 4;
    SubRefData function;
    std::function<void(ChunkFileWriter& w)> actions;
    SubRefData target;
    std::function<void(ChunkFileWriter& w)> delay;
    uint32_t baseVersion = 5;
    // A default handler (type 218, block version 2) rather than a state's (type 209, version 1).
    bool isDefault = false;
    // The outer block's version; 0 writes the one the class reads.
    uint32_t version = 0;
    uint32_t delayBlockVersion = 1;
    // Moves the delay block's end on by that many bytes (kEndPastTheFile: past the file).
    uint32_t delayBlockExtraEnd = 0;
    // Default handlers only.
    std::vector<SubRefData> onlyIn;
    std::vector<SubRefData> exceptIn;
};

struct StateData
{
    bool present = true;
    std::string name = "State";
    uint32_t id = 0;
    SubRefData base;
    std::vector<StateHandlerData> handlers;
    uint32_t version = 1;
};

struct StateFunctionData
{
    bool present = true;
    std::string name = "Function";
    uint32_t id = 0;
    // The embedded event's record (its block).
    std::function<void(ChunkFileWriter& w)> event;
    uint32_t version = 1;
};

struct StateMachineData
{
    std::string name = "Machine";
    uint32_t version = 4;
    // Version 4's state headers follow the states (present flag, id, base) unless given here.
    bool customHeaders = false;
    std::function<void(ChunkFileWriter& w)> headers;
    RefData parent;
    SubRefData initial;
    std::vector<StateData> states;
    std::vector<StateFunctionData> functions;
    std::vector<StateHandlerData> defaults;
};

void WriteSubRef(ChunkFileWriter& w, const SubRefData& ref);
// The handler's record, type id first.
void WriteStateHandler(ChunkFileWriter& w, const StateHandlerData& h);
// A state's record, type id first (-1 for an absent state).
void WriteState(ChunkFileWriter& w, const StateData& s);
void WriteStateFunction(ChunkFileWriter& w, const StateFunctionData& f);
// The machine's own block (the object part first).
void WriteStateMachineBlock(ChunkFileWriter& w, const StateMachineData& m);
// An event block with no statements.
void WriteEmptyEventBlock(ChunkFileWriter& w);
// A number value (type 114) as an object record.
void WriteNumberValue(ChunkFileWriter& w, float value);

} // namespace snowtools
