#pragma once
// The sample disc's textures: an image texture map and a render target, each in its own file under
// "Textures", which `snowvale` loads and draws through every headless frame.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <vector>

namespace snowsample {

struct DiscFile;

// Type ids of the texture classes the files hold.
constexpr int16_t kTextureMapId = 12;
constexpr int16_t kRenderTargetId = 13;

constexpr Guid kSnowTexture{0x54585452, 1};
constexpr Guid kSnowTarget{0x54585452, 2};

// Size of both: the texture map's image (one compressed block) and the render target.
constexpr int16_t kSnowTextureSide = 8;
constexpr int16_t kSnowTargetSide = 64;
// The colour the program clears the target to each frame.
constexpr uint32_t kSnowTargetClear = 0x80FF0000u;

// Adds the texture files to the disc's files.
void AddSampleTextures(std::vector<DiscFile>& files);

} // namespace snowsample
