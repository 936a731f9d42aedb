#pragma once
// The sample disc's cinematic: "Welcome" in the start map, three events at 0, 1 and 2 seconds, stored in the
// map's own file (a cinematic is not external).

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kWelcomeCinematic{0x43494E00, 1};

// Places the cinematic in the start map's cinematic group.
void AddSampleCinematics(SampleDisc& disc);

} // namespace snowsample
