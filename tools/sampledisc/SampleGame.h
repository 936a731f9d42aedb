#pragma once
// The sample disc's game: the game configuration record of the configuration root, and the game's
// data file (version 34) naming the disc's maps and loading screens and the camera effects placed for it.

#include "tools/sampledisc/SampleDisc.h"

namespace snowsample {

// The game configuration record (class id and block) with the console's default sizes.
void GameConfigRecord(snowtools::ChunkFileWriter& w);
// Adds the game's data file.
void AddSampleGame(SampleDisc& disc);

} // namespace snowsample
