#pragma once
// The sample disc's camera and world statements: the start map's "OnMapStarted" makes viewport 0's camera follow
// the walker it spawned (kept in its first temp-object slot) with obstacle avoidance, tints the camera's ambient
// colour, and switches on the map's trigger "Gate", which the map holds switched off. The village lamp's states
// (SampleStateMachines) open and close the rooms' doorway.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

constexpr Guid kGateTrigger{0x54524700, 1};
constexpr GroupSlot kMapTriggerGroup{14, 156};
// The tint the ambient colour blends to, and over how many seconds.
constexpr uint32_t kAmbientTint = 0xFF182028u;
constexpr float kAmbientTintSeconds = 2.0f;

// Places the trigger in the map and adds the statements to the map's started event.
void AddSampleCameraScripts(SampleDisc& disc);

} // namespace snowsample
