#pragma once
// The sample disc's texts: one string table (GUID 0x53544200:1) in the English and the German folder,
// which the game's localisation file of each language loads; the game settings' save title names its
// first entry, and a string set over a two-entry enumeration that the game carries seeds the profiles'
// strings from its next two entries.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kTexts{0x53544200, 1};
constexpr Guid kProfileTexts{0x454E5500, 1};
// The sub-handle of the table's first entry, the game's title.
constexpr uint32_t kTitleEntry = 0x00310000u;
// The player's name ("Traveller").
constexpr uint32_t kPlayerNameEntry = 0x00330001u;

// Writes the table's files and the game's localisation files, and fills the game settings' title and
// string sets.
void AddSampleTexts(SampleDisc& disc);

} // namespace snowsample
