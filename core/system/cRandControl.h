#pragma once
// Test control of the clock-seeded generator: replaces what cIRand returns, so that tests can script
// the numbers that run-time tags and identifiers are made from.

namespace cRandControl {

using Source = unsigned int (*)();

// Installs a source that cIRand returns from (null restores the clock-seeded generator) and returns
// the previous one (null when none was installed).
Source SetIRandSource(Source source);

} // namespace cRandControl
