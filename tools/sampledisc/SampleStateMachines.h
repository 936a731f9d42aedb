#pragma once
// The sample disc's state machines: the game's system-message enumeration (GUID 1:2, which the game names), a
// lamp machine in the game whose states the update message and the state timer move on (Off, then On and Dim in
// turn) through change-state statements with a delay, and a machine in the start map deriving from it whose Flicker overrides Dim with a shorter On. Every
// reference carries the data of what it names, so the map's references find the game's objects instead.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kEnumerationTypeId = 171;
constexpr Guid kSystemMessages{1, 2};
constexpr Guid kLampMachine{0x534D0000, 1};
constexpr Guid kVillageLampMachine{0x534D0000, 2};

// Places the enumeration and the lamp in the game and the village lamp in the start map.
void AddSampleStateMachines(SampleDisc& disc);

} // namespace snowsample
