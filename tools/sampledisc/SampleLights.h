#pragma once
// The sample disc's sun: a sun light, the start map's, and its lens flare (three elements of one sprite over a
// sprite material), whose data travels with the map's reference to the sun. Every viewport draws the map's
// sun's lens flare.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kSpriteMtlId = 66;
constexpr int32_t kSpriteId = 61;
constexpr int32_t kLensFlareId = 411;
constexpr int32_t kLensFlareSpriteId = 410;
constexpr int32_t kSunLightId = 79;
constexpr Guid kFlareGlow{0x4C494748, 1};
constexpr Guid kFlareDisc{0x4C494748, 2};
constexpr Guid kSunFlare{0x4C494748, 3};
constexpr Guid kSun{0x4C494748, 4};
// The sun stands a little left of straight ahead of an unturned camera and 12 degrees up.
constexpr float kSunHeading = 190.0f;
constexpr float kSunPitch = -12.0f;

// Makes the sun the map's sun light.
void AddSampleLights(SampleDisc& disc);

} // namespace snowsample
