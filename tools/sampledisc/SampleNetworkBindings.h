#pragma once
// The network bindings the start map's "OnMapStarted" runs: a lobby statement (going offline), then the
// network state's codes 0 (a game mode is set), 2 (this machine has authority), 9 (active connections) and 25
// (connection quality), the lobby's connection status and the headset's availability, each stored in a game
// variable of its own ("NetMode", ...), all 0 at first.

#include "tools/sampledisc/SampleDisc.h"

namespace snowsample {

// Places the variables in the game and adds the statements to the map's started event.
void AddSampleNetworkBindings(SampleDisc& disc);

} // namespace snowsample
