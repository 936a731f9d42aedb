#pragma once
// The sample disc's walk along "Crossing": the region's "OnRegionLoaded" puts the first placed walker at the path's
// start, has it follow the path and sets its move heading, by script, to the path's heading (nothing else steers a
// walker). When the walker reaches the end, the path's "OnCompleted" turns the placed sentry toward it and reads the
// placed crate's sleep and both walkers' footing through the controller variables. The region's events can name the
// region's entities; the map's cannot, as the map is read before its regions.

namespace snowsample {

struct SampleDisc;

// Puts the statements into the region's loaded event.
void AddSampleWalkerPath(SampleDisc& disc);

} // namespace snowsample
