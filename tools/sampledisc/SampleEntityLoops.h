#pragma once
// The sample disc's loop, sound and physics statements: sentries belong to the "Guard" category and have a sound
// slot; the start map's "OnMapStarted" loops over the active guards, each playing "Chime" at a drawn volume and a
// pitch within two semitones, and sets the physics world's sub-steps to the two it already takes.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/EntityWriter.h"

namespace snowsample {

struct SampleDisc;

constexpr Guid kEntityCategories{0x43415400, 1};

// Gives a template the guard category and one sound slot.
void AddGuardEquipment(snowtools::EntityTemplateData& d);

// Places the categories in the game and appends the statements.
void AddSampleEntityLoops(SampleDisc& disc);

} // namespace snowsample
