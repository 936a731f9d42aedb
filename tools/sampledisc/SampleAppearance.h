#pragma once
// The sample disc's appearance statements: the start map's "OnMapStarted" grows the spawned sentry by a quarter and
// makes it a quarter see-through; the region's "OnRegionLoaded" fades the placed sparks emitter's particle system to
// half over two seconds.

namespace snowsample {

struct SampleDisc;

// Puts the statements into the two events.
void AddSampleAppearance(SampleDisc& disc);

} // namespace snowsample
