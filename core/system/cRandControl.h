#pragma once
// Control of the clock-seeded generator: tests script the numbers that run-time tags and identifiers are
// made from, and a host that must repeat a run exactly fixes its seed.

namespace cRandControl {

using Source = unsigned int (*)();

// Installs a source that cIRand returns from (null restores the clock-seeded generator) and returns
// the previous one (null when none was installed).
Source SetIRandSource(Source source);

// Restarts the clock-seeded generator from a fixed seed and counter 0, in place of the clock's time: the same
// seed replays the same numbers.
void SetIRandSeed(unsigned int seed);

} // namespace cRandControl
