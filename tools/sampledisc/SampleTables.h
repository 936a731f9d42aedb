#pragma once
// The sample disc's data table: "Provisions" (GUID 0x54424C00:1), four rows under a six-entry enumeration
// of its own with a column of every kind (counts, weights, prices, the sample texts' entries, labels and
// item GUIDs), which the game settings list among the profiles' tables.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kProvisions{0x54424C00, 1};
constexpr Guid kProvisionColumns{0x54434C00, 1};

// A reference to the table that carries its data (a record read after the game's finds the game's table).
snowtools::RefData ProvisionsRef();
// Adds the table to the game settings' profile tables.
void AddSampleTables(SampleDisc& disc);

} // namespace snowsample
