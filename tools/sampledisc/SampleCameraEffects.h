#pragma once
// The sample disc's camera effect: a haze of one screen-space layer whose sprite material binds a filtered
// texture that blurs the snow texture map into its own render target. The game's camera-effect list names the
// effect (its file carrying the effect's objects), so every viewport's camera shows it.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int16_t kFilteredTextureId = 316;
constexpr int16_t kStandardSpriteMtlId = 66;
constexpr int16_t kCameraEffectId = 97;

constexpr Guid kHazeTarget{0x43465854, 1};
constexpr Guid kHazeBlur{0x43465854, 2};
constexpr Guid kHazeSprite{0x43465854, 3};
constexpr Guid kHazeEffect{0x43465854, 4};

constexpr int16_t kHazeTargetSide = 32;
// The draw layer of the effect's layer.
constexpr int32_t kHazeLayer = 3;

// Names the effect in the game's camera effects.
void AddSampleCameraEffects(SampleDisc& disc);

} // namespace snowsample
