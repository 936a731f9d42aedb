#pragma once
// The global pool between the runs of a test or a harness that starts the game again and again.

namespace snowtools {

// Empties the global pool down to the audio channels. The audio system keeps its channels there for the whole
// process, reused by every start: they are made first, at the first call, before anything else lives there, and
// stay below the mark every later call goes back to. Nothing else may live in the pool.
void EmptyGlobalPool();

} // namespace snowtools
