#pragma once
// The sample disc's functions: one of the start map (a loop left by a break, then a return of 6 times 7)
// that the map's OnMapStarted calls with three arguments.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kSixTimesSeven{0x464E0000, 1};

// Puts the call into the start map's OnMapStarted; the function travels with the call's reference.
void AddSampleFunctions(SampleDisc& disc);

} // namespace snowsample
