#pragma once
// The save storage as the start map's "OnMapStarted" asks about it: it lists the profiles, tests for the lock
// marker, reads the free blocks and the size a full save needs, and sets the music volume to 0.8; it writes no
// save file.

#include "tools/sampledisc/SampleDisc.h"

namespace snowsample {

// Adds the statements to the map's started event.
void AddSampleSaves(SampleDisc& disc);

} // namespace snowsample
