#pragma once
// The sample disc's timer: "Countdown" (GUID 0x54494D00:1), a quarter-second one-shot timer in the village region
// that the map's "OnMapStarted" starts; as it completes it sorts the "Provisions" table by price, cheapest first.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kCountdownTimer{0x54494D00, 1};
constexpr int32_t kTimerTypeId = 221;
constexpr int32_t kCountdownTicks = 150;

// Places the timer in the region and adds its start to the map's started statements.
void AddSampleTimers(SampleDisc& disc);

} // namespace snowsample
