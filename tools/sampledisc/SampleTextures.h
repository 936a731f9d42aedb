#pragma once
// The sample disc's textures: image texture maps (the snow that the terrain, the model materials and the camera
// effect's blur draw, the stone of the gallery's quad, the sky's blues) and a render target. The texture maps come
// with what draws them; the map's texture group holds the render target.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/StaticModelWriter.h"

namespace snowsample {

struct SampleDisc;

// Type ids of the texture classes the files hold.
constexpr int16_t kTextureMapId = 12;
constexpr int16_t kRenderTargetId = 13;

constexpr Guid kSnowTexture{0x54585452, 1};
constexpr Guid kFrostTarget{0x54585452, 2};
constexpr Guid kStoneTexture{0x54585452, 3};
constexpr Guid kSkyTexture{0x54585452, 4};

// Size of the texture maps' images (one compressed block each) and of the render target.
constexpr int16_t kSnowTextureSide = 8;
constexpr int16_t kFrostTargetSide = 64;
// The snow's two colours (RGB565), bluish white and a blue-grey shade: its texels are these, alternating.
constexpr uint16_t kSnowLight = 0xEF9F;
constexpr uint16_t kSnowDark = 0x9D9A;
// The stone's two colours, a light and a dark brick red, alternating alike.
constexpr uint16_t kStoneLight = 0xC389;
constexpr uint16_t kStoneDark = 0x8206;

// References to the texture maps that load them where nothing has yet.
snowtools::RefData SnowTexture();
snowtools::RefData StoneTexture();
snowtools::RefData SkyTexture();

// Places the render target in the map's texture group.
void AddSampleTextures(SampleDisc& disc);

} // namespace snowsample
