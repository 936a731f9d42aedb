#pragma once
// The sample disc's entities: two entity templates in the map ("Walker" and "Sentry") and three entities placed
// in the region, two walkers and a sentry around the banner. The sentry wears the banner's animated model; the
// walkers their template's walking model, moved by its player biped controller. The sentry's stationary controller
// runs its machine (SampleSentry).

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

constexpr Guid kWalkerTemplate{0x454E5400, 1};
constexpr Guid kSentryTemplate{0x454E5400, 2};
// The entities placed in the region.
constexpr Guid kWalkerA{0x454E5400, 0x11};
constexpr Guid kWalkerB{0x454E5400, 0x12};
constexpr Guid kSentry{0x454E5400, 0x13};

// The map's entity template group and the region's entity group.
constexpr GroupSlot kMapEntityTemplateGroup{15, 143};
constexpr GroupSlot kRegionEntityGroup{7, 141};

// Places the templates in the map and the entities in the region.
void AddSampleEntities(SampleDisc& disc);

} // namespace snowsample
