#pragma once
// The walkers' numbers and relationships: the "Walker" template keys two variables ("Steps" and "Passes", both 0)
// and a constant ("Stride", 0.5) by enumerations of the game, counts the time since "Started", and relates each
// walker to a partner, a guard and a spare under "WalkerLinks", all empty. The start map's "OnMapStarted", after
// spawning a walker and a sentry, sets the spawned walker's "Steps" to 7, makes the sentry its partner, sets its
// "Started" counter back to 0 and loops over its links, adding 1 to its "Passes" on every pass.
// The village lamp's state handlers loop over the walkers to the first one whose partner is a sentry and read that
// sentry's heading and distance to the walker, its screen position in the first viewport, the "Lookout" point's
// heading and the walker's navigation-mesh heading to the point into six game variables ("SentryHeading", ...), all
// 0 at first.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <vector>

namespace snowsample {

constexpr Guid kWalkerNumbers{0x57564C00, 1};
constexpr Guid kWalkerTraits{0x57564C00, 2};
constexpr Guid kWalkerClocks{0x57564C00, 3};
constexpr Guid kWalkerLinks{0x57564C00, 4};

// The variables, the constant, the counters and the relationship set of the walker's template.
void AddWalkerNumbers(snowtools::EntityTemplateData& d);
// Places the enumerations and the readings' variables in the game and adds the statements to the map's started
// event.
void AddSampleEntityValues(SampleDisc& disc);
// The statements that store the readings, for the lamp's handlers.
std::vector<snowtools::ScriptObject> LampReadingStatements();

} // namespace snowsample
