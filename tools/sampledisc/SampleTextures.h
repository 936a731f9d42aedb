#pragma once
// The sample disc's textures: an image texture map (the snow that the terrain, the rooms' quad, the model
// materials and the camera effect's blur draw) and a render target. The snow texture map comes with the
// game's camera effect; the map's texture group holds the render target.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

namespace snowsample {

struct SampleDisc;

// Type ids of the texture classes the files hold.
constexpr int16_t kTextureMapId = 12;
constexpr int16_t kRenderTargetId = 13;

constexpr Guid kSnowTexture{0x54585452, 1};
constexpr Guid kFrostTarget{0x54585452, 2};

// Size of both: the texture map's image (one compressed block) and the render target.
constexpr int16_t kSnowTextureSide = 8;
constexpr int16_t kFrostTargetSide = 64;
// The snow's two colours (RGB565): its texels are these, alternating.
constexpr uint16_t kSnowLight = 0xFFFF;
constexpr uint16_t kSnowDark = 0xC618;

// A reference to the snow texture map that loads it where nothing has yet.
snowtools::RefData SnowTexture();

// Places the render target in the map's texture group.
void AddSampleTextures(SampleDisc& disc);

} // namespace snowsample
