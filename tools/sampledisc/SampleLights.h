#pragma once
// The sample disc's sun: a sun light and its lens flare (three elements of one sprite over a sprite material), in
// one file ("World/Lights.dat") that `snowvale` reads and draws the flare of every frame. Each entry of the file's
// outer block is a type id and a GUID followed by the object's data; every object comes before the objects that
// refer to it.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <vector>

namespace snowsample {

struct DiscFile;

constexpr const char* kLightsFile = "/World/Lights.dat";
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

// Adds the lights file to the disc's files.
void AddSampleLights(std::vector<DiscFile>& files);

} // namespace snowsample
