#pragma once
// The players, remotes and users as the start map's "OnMapStarted" sets them: player 0 takes channel 0, the
// spawned walker and viewport 0; remote 0's pointer is drawn at 0.6 opacity; user 0 becomes current.

#include "tools/sampledisc/SampleDisc.h"

namespace snowsample {

// Adds the statements to the map's started event, after the spawns that keep the walker in temp slot 0.
void AddSamplePlayers(SampleDisc& disc);

} // namespace snowsample
