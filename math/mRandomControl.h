#pragma once
// Test control of the math library's random functions: replaces the 32-bit source they draw from, so that
// tests can script the values and count the draws.

namespace mRandomControl {

using Source = unsigned int (*)();

// Installs a source (null restores cIRand) and returns the previous one.
Source SetSource(Source source);

} // namespace mRandomControl
