#pragma once
// The start map's media and console statements: its "OnMapStarted" plays the "Welcome" cinematic, a short
// full-screen movie ("Snowfall", written by code under "Movies") and the sound "Chime" an octave up, and reads
// the text and voice languages, the screen's aspect and whether the drive is ready.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kChimeSound{0x534E4400, 1};

// Writes the movie, places the sound in the start map's sound group and appends the statements.
void AddSampleMediaActions(SampleDisc& disc);

} // namespace snowsample
