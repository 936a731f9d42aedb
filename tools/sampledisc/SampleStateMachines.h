#pragma once
// The sample disc's state machines: the game's system-message enumeration (GUID 1:2, which the game names), a
// lamp machine in the game whose states the update message and the state timer move on (Off, then On and Dim in
// turn) through change-state statements, On and Dim arming their timers when entered (Dim for a random time) and
// counting the switches in a game variable, and a machine in the start map deriving from it whose Flicker
// overrides Dim and closes the rooms' doorway, and whose Glow overrides On and opens it. Every reference carries the
// data of what it names, so the map's references find the game's objects instead.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstddef>

namespace snowsample {

constexpr int32_t kEnumerationTypeId = 171;
constexpr Guid kSystemMessages{1, 2};
constexpr Guid kLampMachine{0x534D0000, 1};
constexpr Guid kVillageLampMachine{0x534D0000, 2};
// The game's variable counting the lamps' switches on and to dim.
constexpr Guid kLampSwitches{0x534D0000, 3};

// The game's groups of enumerations and state machines, in their factories' group order.
constexpr GroupSlot kGameEnumerationGroup{10, 172};
constexpr GroupSlot kGameStateMachineGroup{11, 183};
constexpr GroupSlot kGameVariableGroup{6, 122};

// A game variable holding a number, 0 at first.
struct GameVariable
{
    Guid guid;
    const char* name;
};
// A reference to variable carrying its data.
snowtools::RefData GameVariableRef(const GameVariable& variable);
// Places each of variables in the game's variable group.
void PlaceGameVariables(SampleDisc& disc, const GameVariable* variables, size_t count);
// The system messages by index: enter, exit, update, state timer, no state.
constexpr uint32_t kUpdateMessage = 2;
constexpr uint32_t kTimerMessage = 3;
// The sub-handle of system message n (tag 1).
constexpr uint32_t SystemMessageEntry(uint32_t n)
{
    return 0x10000 | n;
}

// The game's system-message enumeration, its data travelling with the reference.
snowtools::RefData SystemMessagesRef();

// Places the enumeration and the lamp in the game and the village lamp in the start map.
void AddSampleStateMachines(SampleDisc& disc);

} // namespace snowsample
